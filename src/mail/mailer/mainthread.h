#pragma once
#include <functional>

// The hand-off of a background delivery's events to the program's main
// thread. The window implements it with its toolkit's queued call; tests
// with a queue they drain.
namespace kurno::mailer {

class IMainThread {
 public:
  virtual ~IMainThread() = default;
  // Runs `call` in the main thread and returns when it has run (or thrown:
  // what it throws stays in the main thread's hands and is not passed back).
  virtual void RunInMainThread(const std::function<void()>& call) = 0;
};

// The process-wide hand-off that background sends use; set by the program
// at start. nullptr (the start value) makes Send(true) refuse.
void SetMainThread(IMainThread* mainThread);
IMainThread* GetMainThread();

// Waits until every background send of the process has ended (its thread
// gone, its copy destroyed); false when `timeoutMs` ran out first. For a
// program's shut-down and for tests.
bool WaitBackgroundSends(int timeoutMs);

}  // namespace kurno::mailer
