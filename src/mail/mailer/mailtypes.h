#pragma once
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

// The values and error kinds shared by the mail component, its background
// thread and the window that shows its progress.
namespace kurno::mailer {

// The steps of one delivery, reported through OnMailProcess. The ordinals are
// progress-bar positions for callers, so the order never changes.
enum class TMailStatus : std::uint8_t {
  pmsStartProcess = 0,
  pmsConfigHeaders = 1,
  pmsAddingMimeParts = 2,
  pmsLoginSMTP = 3,
  pmsStartSends = 4,
  pmsSendTo = 5,
  pmsSendCC = 6,
  pmsSendBCC = 7,
  pmsSendReplyTo = 8,  // never reported
  pmsSendData = 9,
  pmsLogoutSMTP = 10,
  pmsDone = 11,
  pmsError = 12,
  // A send stopped by Cancel: nothing of it counts as sent.
  pmsCancelled = 13,
};

// The name of a status ("pmsDone"), for logs and test output.
const char* MailStatusName(TMailStatus status);

enum class TMailAttachmentDisposition : std::uint8_t { adAttachment = 0, adInline = 1 };

// Every error the component raises: a failed delivery step (with the
// server's reply in the text), a refused address, an attachment that cannot
// be added.
class EMailError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A send ended by Cancel.
class EMailCancelled : public EMailError {
 public:
  using EMailError::EMailError;
};

// The silent abort: raised when the OnMailException handler chose not to
// raise the error itself. It unwinds the caller like any error; it is no
// EMailError, so handlers of mail errors let it pass, and the application's
// default error display shows nothing for it.
class EMailAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};

}  // namespace kurno::mailer
