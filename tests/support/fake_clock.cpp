/*
 * Sleep advances the fake tick count at once, then runs every hook whose tick has been reached.
 */
#include "support/fake_clock.h"

namespace kurno {

void FakeClock::Sleep(uint32_t ms) {
  ++sleeps_;
  slept_ += ms;
  now_ += ms;
  while (!hooks_.empty() && hooks_.begin()->first <= now_) {
    // The hook is moved out and erased before it runs, so it may call At or Sleep itself.
    auto hook = std::move(hooks_.begin()->second);
    hooks_.erase(hooks_.begin());
    hook();
  }
}

}  // namespace kurno
