/*
 * The real clock on POSIX: a millisecond tick from the monotonic clock, a sleep that carries on
 * after interruptions, and a message pump with nothing to do; RealClock returns one shared
 * instance.
 */
#include <time.h>

#include "platform/clock.h"

namespace kurno {
namespace {

class PosixClock : public IClock {
 public:
  uint32_t TickCount() override {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The tick wraps to zero every 2^32 ms, about 49.7 days.
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
  }
  void Sleep(uint32_t ms) override {
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // nanosleep writes the time still left into ts, so each retry sleeps only the rest.
    while (nanosleep(&ts, &ts) != 0) {
    }
  }
  void ProcessMessages() override {}
};

}  // namespace

IClock& RealClock() {
  static PosixClock clock;
  return clock;
}

}  // namespace kurno
