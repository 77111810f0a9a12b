#include "mail/mailer/mailerthread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <system_error>
#include <thread>

#include "mail/mailer/mainthread.h"

namespace kurno::mailer {
namespace {

// Background sends of the whole process run one after another.
std::mutex gSendLock;
std::atomic<IMainThread*> gMainThread{nullptr};

// Background sends alive, for WaitBackgroundSends.
std::mutex gLiveLock;
std::condition_variable gLiveChanged;
int gLive = 0;

void ChangeLive(int delta) {
  std::lock_guard<std::mutex> hold(gLiveLock);
  gLive += delta;
  gLiveChanged.notify_all();
}

}  // namespace

void SetMainThread(IMainThread* mainThread) {
  gMainThread = mainThread;
}

IMainThread* GetMainThread() {
  return gMainThread;
}

bool WaitBackgroundSends(int timeoutMs) {
  std::unique_lock<std::mutex> hold(gLiveLock);
  return gLiveChanged.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                               [] { return gLive == 0; });
}

void TCancelGroup::Join(TMailer* mailer) {
  std::lock_guard<std::mutex> hold(lock_);
  if (std::find(members_.begin(), members_.end(), mailer) == members_.end()) {
    members_.push_back(mailer);
  }
}

void TCancelGroup::Leave(TMailer* mailer) {
  std::lock_guard<std::mutex> hold(lock_);
  members_.erase(std::remove(members_.begin(), members_.end(), mailer), members_.end());
}

void TCancelGroup::CancelAll() {
  // A member leaves under this lock before it is destroyed, so each one is
  // alive while it is told.
  std::lock_guard<std::mutex> hold(lock_);
  for (TMailer* m : members_) {
    m->fCancelled = true;
    // Ends a wait in progress at once and closes the connection, so that a
    // message cut short is never completed.
    m->fSMTP->Cancel();
  }
}

TCancelGroup::Membership::Membership(TCancelGroup& group, TMailer* mailer)
    : group_(group), mailer_(mailer), joined_(true) {
  group_.Join(mailer_);
}

void TCancelGroup::Membership::Leave() {
  if (!joined_) return;
  group_.Leave(mailer_);
  joined_ = false;
}

void TMailer::StartThreadedDelivery() {
  if (GetMainThread() == nullptr) {
    throw EMailError("Background send without a main thread to run its events (SetMainThread).");
  }
  auto copy = std::make_unique<TMailer>();
  copy->Assign(*this);
  // The copy answers this component's Cancel, also while it waits its turn.
  copy->fCancelGroup = fCancelGroup;
  fCancelGroup->Join(copy.get());
  TMailerThread::Start(std::move(copy));
}

TMailerThread::TMailerThread(std::unique_ptr<TMailer> mailer)
    : FMailer(std::move(mailer)), FCancelGroup(FMailer->fCancelGroup) {}

void TMailerThread::Start(std::unique_ptr<TMailer> mailer) {
  TMailer* raw = mailer.get();
  auto group = raw->fCancelGroup;
  auto* thread = new TMailerThread(std::move(mailer));
  ChangeLive(+1);
  try {
    std::thread([thread] {
      thread->Execute();
      delete thread;
      ChangeLive(-1);
    }).detach();
  } catch (const std::system_error& e) {
    group->Leave(raw);
    delete thread;
    ChangeLive(-1);
    throw EMailError(std::string("Unable to start the background send: ") + e.what());
  }
}

void TMailerThread::Forward(const std::function<void()>& call) {
  if (IMainThread* main = GetMainThread()) main->RunInMainThread(call);
}

void TMailerThread::Execute() {
  FStatus = TMailStatus::pmsStartProcess;
  FOnMailProcess = FMailer->OnMailProcess;
  FOnMailException = FMailer->OnMailException;
  FOnBeforeMailProcess = FMailer->OnBeforeMailProcess;
  FOnAfterMailProcess = FMailer->OnAfterMailProcess;
  {
    std::lock_guard<std::mutex> hold(gSendLock);
    FMailer->OnMailProcess = [this](const TMailer& m, TMailStatus s) {
      FStatus = s;
      if (FOnMailProcess) Forward([&] { FOnMailProcess(m, s); });
    };
    FMailer->OnBeforeMailProcess = [this](TMailer& m) {
      if (FOnBeforeMailProcess) Forward([&] { FOnBeforeMailProcess(m); });
    };
    FMailer->OnAfterMailProcess = [this](TMailer& m) {
      if (FOnAfterMailProcess) Forward([&] { FOnAfterMailProcess(m); });
    };
    // The error is shown to the user's handler and then always swallowed:
    // nothing of a background send is raised in the caller.
    FMailer->OnMailException = [this](const TMailer& m, const EMailError& E, bool& ThrowIt) {
      FException = std::make_unique<EMailError>(E);
      FThrowIt = false;
      if (FOnMailException) {
        Forward([&] {
          bool userThrowIt = false;
          FOnMailException(m, E, userThrowIt);
        });
      }
      ThrowIt = FThrowIt;
    };
    FMailer->UseThread = false;
    try {
      FMailer->DeliverMessage();
    } catch (...) {
      // The silent abort, or an error of a user's handler: the thread ends.
    }
    FCancelGroup->Leave(FMailer.get());
    FMailer.reset();
  }
}

}  // namespace kurno::mailer
