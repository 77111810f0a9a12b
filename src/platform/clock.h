#pragma once
#include <cstdint>

namespace kurno {

// Time as the polling loops see it: a millisecond tick count, a sleep that
// holds the thread, and a pass of the window-message loop. Waits are written
// against this interface so that tests count passes instead of sleeping.
class IClock {
 public:
  virtual ~IClock() = default;
  virtual uint32_t TickCount() = 0;
  virtual void Sleep(uint32_t ms) = 0;
  // Lets pending window messages run (a no-op where no window exists).
  virtual void ProcessMessages() = 0;
};

// The machine's clock.
IClock& RealClock();

}  // namespace kurno
