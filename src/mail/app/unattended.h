#pragma once
#include <ostream>

#include "mail/app/drives.h"
#include "mail/app/mail_view.h"
#include "mail/app/startup.h"

// KurnoMail without a window: start-up as the window does it, one press of
// the send button, the log on standard output. For the host's scheduled
// jobs, which run where no display exists.
namespace kurno::kurnomail {

// The log goes to `out` line by line as it is written (UTF-8); message
// boxes go to `err`, since nobody is there to acknowledge them.
class TConsoleView : public TMemoryView {
 public:
  TConsoleView(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}
  void ClearLog() override {}
  void AppendLog(std::string_view line) override;
  void ShowMessage(std::string_view text) override;

 private:
  std::ostream& out_;
  std::ostream& err_;
};

// Runs one unattended send. 0 when every message went out, 1 otherwise
// (start-up failed, a message failed, the batch list could not be read).
int RunUnattended(const TStartupParams& params, const TDrives& drives, std::ostream& out,
                  std::ostream& err);

}  // namespace kurno::kurnomail
