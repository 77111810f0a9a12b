#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "mail/mailer/mailer.h"

// Background delivery: a private copy of the component sent by a thread of
// its own, one at a time in the process, with its events run in the main
// thread; and the cancel that reaches a delivery from another thread.
namespace kurno::mailer {

// The deliveries that one component's Cancel stops: its own synchronous one
// and those of its background copies.
class TCancelGroup {
 public:
  // Safe from any thread: marks every member cancelled and ends the wait its
  // connection is in.
  void CancelAll();

  class Membership {
   public:
    Membership(TCancelGroup& group, TMailer* mailer);
    ~Membership() { Leave(); }
    Membership(const Membership&) = delete;
    Membership& operator=(const Membership&) = delete;
    void Leave();

   private:
    TCancelGroup& group_;
    TMailer* mailer_;
    bool joined_;
  };

 private:
  friend class TMailerThread;
  friend class TMailer;
  void Join(TMailer* mailer);
  void Leave(TMailer* mailer);

  std::mutex lock_;
  std::vector<TMailer*> members_;
};

// One background delivery. It owns the copy it sends and ends by itself.
class TMailerThread {
 public:
  // Starts the thread at once; the thread owns `mailer`.
  static void Start(std::unique_ptr<TMailer> mailer);

 private:
  explicit TMailerThread(std::unique_ptr<TMailer> mailer);
  void Execute();
  void Forward(const std::function<void()>& call);

  std::unique_ptr<TMailer> FMailer;
  std::unique_ptr<EMailError> FException;
  bool FThrowIt = false;
  TMailStatus FStatus = TMailStatus::pmsStartProcess;
  TOnMailProcess FOnMailProcess;
  TOnMailException FOnMailException;
  TNotifyEvent FOnBeforeMailProcess;
  TNotifyEvent FOnAfterMailProcess;
  std::shared_ptr<TCancelGroup> FCancelGroup;
};

}  // namespace kurno::mailer
