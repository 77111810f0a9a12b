#include <windows.h>

#include "platform/clock.h"

namespace kurno {
namespace {

class Win32Clock : public IClock {
 public:
  uint32_t TickCount() override { return GetTickCount(); }
  void Sleep(uint32_t ms) override { ::Sleep(ms); }
  // The waits of this thread keep its windows (a message window, a dialog's
  // owner) answering.
  void ProcessMessages() override {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // Left for the thread's own message loop, which ends on it.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
};

}  // namespace

IClock& RealClock() {
  static Win32Clock clock;
  return clock;
}

}  // namespace kurno
