#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "mail/app/compose.h"
#include "mail/app/drives.h"
#include "mail/app/mail_view.h"
#include "mail/app/settings.h"
#include "mail/app/startup.h"
#include "mail/mailer/mailer.h"

// KurnoMail's logic without a toolkit: start-up (parameters, mode words,
// settings, body file, fields), the attachment picker, single and batch
// sending with the subject counter, the HTML body and every log line, and
// the clean-up on close. The window (or the console of "--send") is an
// IMailView; the mail component Mailer1 is owned here.
namespace kurno::kurnomail {

// The rights notice of the first status panel, with the current year.
std::string RightsNotice(int year);
// The program's own version, four numbers joined by ".".
std::string GetAppVersion();
// The current year (UTC).
int CurrentYear();

class TKurnoMailController {
 public:
  TKurnoMailController(IMailView& view, TStartupParams params, TDrives drives);
  ~TKurnoMailController();
  TKurnoMailController(const TKurnoMailController&) = delete;
  TKurnoMailController& operator=(const TKurnoMailController&) = delete;

  // The window's first show. False when start-up stopped early (no working
  // drive) or met an error (configuration or body file unreadable): the
  // window stays usable, an unattended run must not send.
  bool FormShow();
  // The "..." button beside the attachment field.
  void Button1Click();
  // The press of the visible send button: one message, or one per line of
  // the batch list. A press while a send runs does nothing.
  void bEnviarLoteClick();
  // The window is closing: in the document modes the mailed PDF is deleted.
  void FormClose();

  // True while a press of the send button is being handled.
  bool Busy() const { return fBusy; }
  // Asks a running send to stop: the message in flight is cancelled and the
  // batch writes its closing lines without taking further lines.
  void RequestStop();
  bool StopRequested() const { return fStopRequested; }

  // What the last press did: messages delivered, messages that failed
  // (refused, not composed, or without an address), and whether the batch
  // list could be read.
  int SentCount() const { return fSentCount; }
  int FailureCount() const { return fFailureCount; }
  // The error count the batch's closing lines report.
  int ErrorCount() const { return fErrorCount; }

  const TSettings& Settings() const { return fSettings; }
  const std::string& DocumentPdfPath() const { return fDocumentPdf; }
  const std::string& ConfigFilePath() const { return fConfigFile; }
  char WorkingDrive() const { return fDrive; }
  mailer::TMailer& Mailer1() { return *fMailer; }

 private:
  void ReadSettings();
  bool LoadBodyFile();
  void RunBatch();
  void bEnviarClick();
  void ConfigureMail();
  void AddAttachments(const std::vector<TAttachmentItem>& items);
  void Mailer1BeforeMailProcess(mailer::TMailer&) {}
  void Mailer1MailProcess(mailer::TMailStatus status);
  void Mailer1MailException(const mailer::EMailError& e, bool& throwIt);
  void Mailer1AfterMailProcess(mailer::TMailer&) {}
  // The error display of a failed message: box, count, log lines.
  void ReportSendError(std::string_view text);
  void Log(std::string_view line);
  void ShowMessage(std::string_view text);
  // The password never leaves the program in a text it shows.
  std::string Redact(std::string_view text) const;

  IMailView& fView;
  const TStartupParams fParams;
  const TDrives fDrives;
  std::unique_ptr<mailer::TMailer> fMailer;
  // One token provider for the whole run (made at the first OAuth 2.0
  // send), so that the messages of a batch share its access token.
  std::shared_ptr<oauth2::TTokenProvider> fTokenProvider;

  TSettings fSettings;
  char fDrive = 0;
  std::string fConfigFile;
  std::string fConfigLocal;  // the configuration file's local path
  std::string fDocumentPdf;
  std::string fRecipient;

  std::string fCapturedBody;
  int fErrorCount = 0;
  bool fInBatch = false;
  bool fBusy = false;
  bool fStopRequested = false;
  bool fStartupError = false;
  int fSentCount = 0;
  int fFailureCount = 0;
};

}  // namespace kurno::kurnomail
