#pragma once
#include <cstdint>
#include <functional>
#include <map>

#include "platform/clock.h"

namespace kurno {

// A clock for tests: Sleep advances the tick count at once, and hooks run
// when the count reaches their tick (to make a file appear mid-wait, say).
class FakeClock : public IClock {
 public:
  uint32_t TickCount() override { return now_; }
  void Sleep(uint32_t ms) override;
  void ProcessMessages() override { ++messagePasses_; }

  void At(uint32_t tick, std::function<void()> hook) { hooks_.emplace(tick, std::move(hook)); }
  uint32_t sleeps() const { return sleeps_; }
  uint64_t sleptMs() const { return slept_; }
  uint32_t messagePasses() const { return messagePasses_; }

 private:
  uint32_t now_ = 0;
  uint32_t sleeps_ = 0;
  uint64_t slept_ = 0;
  uint32_t messagePasses_ = 0;
  std::multimap<uint32_t, std::function<void()>> hooks_;
};

}  // namespace kurno
