#include "mail/app/unattended.h"

#include "mail/app/kurnomail.h"

namespace kurno::kurnomail {

void TConsoleView::AppendLog(std::string_view line) {
  out_ << line << '\n';
  out_.flush();
}

void TConsoleView::ShowMessage(std::string_view text) {
  err_ << text << '\n';
  err_.flush();
}

int RunUnattended(const TStartupParams& params, const TDrives& drives, std::ostream& out,
                  std::ostream& err) {
  TConsoleView view(out, err);
  TKurnoMailController controller(view, params, drives);
  if (!controller.FormShow()) {
    // Sending with half a start-up (no settings, no body) would mail
    // something nobody asked for.
    if (controller.WorkingDrive() == 0) {
      err << "Unidade de trabalho inexistente: "
          << (params.drive.empty() ? std::string("X") : params.drive.substr(0, 1)) << ":\\\n";
    }
    err << "Nada foi enviado.\n";
    return 1;
  }
  controller.bEnviarLoteClick();
  const bool allSent = controller.FailureCount() == 0;
  // The window deletes the mailed PDF when it closes; a run that failed
  // keeps it, so that the host can run it again.
  if (allSent) controller.FormClose();
  return allSent ? 0 : 1;
}

}  // namespace kurno::kurnomail
