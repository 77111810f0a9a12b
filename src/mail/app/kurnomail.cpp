/*
 * Runs KurnoMail's start-up and close through an IMailView and sets up the mail component it owns.
 * FormShow must run first: it checks the working drive, sets the caption and the document's PDF
 * name, then reads the settings and the body file whose path they name, and fills the fields. The
 * constructor routes the component's events to the controller's handlers through lambdas that hold
 * this, and the controller cannot be copied. Every text that reaches the log or a message box
 * passes through Redact, which hides the configured password.
 */
#include "mail/app/kurnomail.h"

#include <chrono>
#include <filesystem>

#include "mail/app/log_texts.h"
#include "platform/textfile.h"

namespace kurno::kurnomail {
namespace {

// Shorter passwords would blot out ordinary words of the log.
constexpr size_t kMinRedactedLength = 4;

}  // namespace

std::string RightsNotice(int year) {
  return "© " + std::to_string(year) + " Kurno Sistemas Ltda.";
}

std::string GetAppVersion() {
  return KURNO_APP_VERSION;
}

int CurrentYear() {
  const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  // Flooring to whole days before converting gives the date of the UTC clock, so near midnight the
  // year can differ from the local one.
  return static_cast<int>(std::chrono::year_month_day(today).year());
}

TKurnoMailController::TKurnoMailController(IMailView& view, TStartupParams params, TDrives drives)
    : fView(view),
      fParams(std::move(params)),
      fDrives(std::move(drives)),
      fMailer(std::make_unique<mailer::TMailer>()) {
  // Mailer1 as the window creates it; the settings overwrite the server,
  // port, security and charsets before every send.
  auto& m = *fMailer;
  m.Name = "Mailer1";
  m.SetHost("127.0.0.1");
  m.SetPort("25");
  m.SetSSL(false);
  m.SetTLS(false);
  m.Attempts = 3;
  m.DefaultCharset = mime::TMimeCharset::UTF_8;
  m.IDECharset = mime::TMimeCharset::UTF_8;  // the program's texts are UTF-8
  m.OnBeforeMailProcess = [this](mailer::TMailer& s) { Mailer1BeforeMailProcess(s); };
  m.OnMailProcess = [this](const mailer::TMailer&, mailer::TMailStatus st) {
    Mailer1MailProcess(st);
  };
  m.OnAfterMailProcess = [this](mailer::TMailer& s) { Mailer1AfterMailProcess(s); };
  m.OnMailException = [this](const mailer::TMailer&, const mailer::EMailError& e, bool& t) {
    Mailer1MailException(e, t);
  };
}

TKurnoMailController::~TKurnoMailController() = default;

bool TKurnoMailController::FormShow() {
  fView.SetStatusPanel(
      0, RightsNotice(CurrentYear()) + std::string(texts::kVersionLabel) + GetAppVersion());

  // The working drive must exist; without it nothing else is set up.
  const std::string drive = fParams.drive.empty() ? std::string("X") : fParams.drive;
  if (!fDrives.Exists(drive[0])) return false;
  fDrive = drive[0];
  fView.SetStatusPanel(1, std::string(texts::kWorkingDirLabel) + drive + ":\\");

  std::string caption(texts::kCaption);
  if (!fParams.modePath.empty()) {
    caption += CaptionSuffixes(fParams.modePath);
    if (IsDocumentMode(fParams.modePath) && !fParams.document.empty()) {
      // The PDF name is kept so that it is offered as an attachment and deleted again in
      // FormClose.
      fDocumentPdf = fParams.document + ".pdf";
    }
  } else {
    caption += kUndefinedModeSuffix;
  }
  fView.SetCaption(caption);

  // In batch mode the recipients come from the batch list, so a recipient parameter is ignored.
  if (!fParams.recipient.empty() && !IsBatchMode(fParams.modePath)) fRecipient = fParams.recipient;

  ReadSettings();
  // Settings are read first because they name the body file. A settings error only marks
  // fStartupError, so the body file is still tried and the result is reported at the end.
  if (!LoadBodyFile()) {
    fStartupError = true;
    return false;
  }
  fView.SetRecipient(fRecipient);
  fView.SetSubject(fSettings.Subject);
  fView.SetAttachments(JoinAttachmentField(fSettings.Attach, fDocumentPdf));
  return !fStartupError;
}

void TKurnoMailController::ReadSettings() {
  fConfigFile = kurnomail::ConfigFilePath(fParams);
  fSettings = DefaultSettings();
  // A drive without a folder holds no file: the defaults apply.
  const auto local = fDrives.Resolve(fConfigFile);
  if (!local) return;
  fConfigLocal = *local;
  auto settings = kurnomail::ReadSettings(*local);
  if (!settings) {
    ShowMessage(settings.error().message);
    fStartupError = true;
    return;
  }
  fSettings = std::move(settings).value();
}

bool TKurnoMailController::LoadBodyFile() {
  if (fSettings.BodyFile.empty()) return true;
  const auto local = fDrives.Resolve(fSettings.BodyFile);
  if (!local) {
    ShowMessage("Cannot open file \"" + fSettings.BodyFile + "\". The drive does not exist.");
    return false;
  }
  auto lines = textfile::LoadLines(*local);
  if (!lines) {
    ShowMessage(lines.error().message);
    return false;
  }
  fView.SetBody(BodyTextFromLines(*lines));
  return true;
}

void TKurnoMailController::Button1Click() {
  const auto chosen = fView.PickFile(texts::kPickerTitle);
  if (!chosen) return;
  const std::string current = fView.Attachments();
  // Paths are joined with ";", the separator at which the attachment field is split.
  fView.SetAttachments(current.empty() ? *chosen : current + ";" + *chosen);
}

void TKurnoMailController::FormClose() {
  if (!IsDocumentMode(fParams.modePath) || fDocumentPdf.empty()) return;
  // Whether the PDF could be deleted does not matter to the host.
  if (const auto local = fDrives.Resolve(fDocumentPdf)) {
    // Removed by its UTF-8 name (a narrow name is ANSI on Windows); never
    // as a mask.
    std::error_code ignored;
    // The error_code overload reports a failure instead of throwing.
    std::filesystem::remove(std::u8string(local->begin(), local->end()), ignored);
  }
}

void TKurnoMailController::Log(std::string_view line) {
  fView.AppendLog(Redact(line));
}

void TKurnoMailController::ShowMessage(std::string_view text) {
  fView.ShowMessage(Redact(text));
}

std::string TKurnoMailController::Redact(std::string_view text) const {
  std::string out(text);
  const std::string& pass = fSettings.Pass;
  // Passwords shorter than the minimum stay visible, and an empty one never reaches the loop.
  if (pass.size() < kMinRedactedLength) return out;
  // Searching again from at + 3 skips the "***" just written, so a replacement is never searched
  // itself. With the password "secret", "a secret secret" becomes "a *** ***".
  for (size_t at = out.find(pass); at != std::string::npos; at = out.find(pass, at + 3)) {
    out.replace(at, pass.size(), "***");
  }
  return out;
}

}  // namespace kurno::kurnomail
