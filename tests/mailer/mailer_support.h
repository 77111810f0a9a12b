#pragma once
// What the mail component's tests share: a component pointed at a loopback
// server, a recorder of its events, and a main thread made of a queue that
// the test drains.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "mail/mailer/mailer.h"
#include "mail/mailer/mainthread.h"

namespace kurno::mailer {

inline void PrintTo(TMailStatus s, std::ostream* os) {
  *os << MailStatusName(s);
}

namespace testing {

// Bound of every wait in these tests; only a failing test waits this long.
constexpr int kWaitMs = 10000;

inline void PointAt(TMailer& m, int port, int timeOutMs = kWaitMs) {
  m.SetHost("127.0.0.1");
  m.SetPort(std::to_string(port));
  m.TimeOut = timeOutMs;
  m.SMTP().SystemName = "client.test";
}

// The statuses and errors a component reported, in order.
struct Recorder {
  std::vector<TMailStatus> statuses;
  std::vector<std::string> errors;
  int before = 0;
  int after = 0;

  void Attach(TMailer& m, bool throwIt = true) {
    m.OnMailProcess = [this](const TMailer&, TMailStatus s) { statuses.push_back(s); };
    m.OnBeforeMailProcess = [this](TMailer&) { ++before; };
    m.OnAfterMailProcess = [this](TMailer&) { ++after; };
    m.OnMailException = [this, throwIt](const TMailer&, const EMailError& e, bool& t) {
      errors.push_back(e.what());
      t = throwIt;
    };
  }
};

// The program's main thread as the tests have it: calls from background
// sends wait in a queue until the test runs them.
class QueueMainThread : public IMainThread {
 public:
  QueueMainThread() { SetMainThread(this); }
  ~QueueMainThread() override { SetMainThread(nullptr); }

  void RunInMainThread(const std::function<void()>& call) override {
    std::packaged_task<void()> task([&call] { call(); });
    auto done = task.get_future();
    {
      std::lock_guard<std::mutex> hold(lock_);
      queue_.push_back(std::move(task));
    }
    changed_.notify_all();
    done.get();
  }

  // Runs queued calls until every background send has ended.
  bool DrainUntilIdle() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!WaitBackgroundSends(0)) {
      std::unique_lock<std::mutex> hold(lock_);
      // A slice, so that a send ending without a last call is seen too.
      if (!changed_.wait_for(hold, std::chrono::milliseconds(2),
                             [this] { return !queue_.empty(); })) {
        if (std::chrono::steady_clock::now() >= end) return false;
        continue;
      }
      auto task = std::move(queue_.front());
      queue_.pop_front();
      hold.unlock();
      task();
    }
    return true;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::packaged_task<void()>> queue_;
};

}  // namespace testing
}  // namespace kurno::mailer
