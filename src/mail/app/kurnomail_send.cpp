#include <stdexcept>

#include "mail/app/batch_list.h"
#include "mail/app/kurnomail.h"
#include "mail/app/log_texts.h"
#include "mail/app/oauth2_config.h"
#include "mail/app/profile_integer.h"
#include "platform/ascii.h"
#include "platform/textfile.h"

// The send button of the KurnoMail controller: one message or a batch, the
// settings handed to the mail component, its events, and the error display.
namespace kurno::kurnomail {
namespace {

using mailer::TMailStatus;

std::string Join(const std::vector<std::string>& lines, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += sep;
    out += lines[i];
  }
  return out;
}

// Sets a flag for the life of a scope.
class BusyScope {
 public:
  BusyScope(bool& flag, IMailView& view) : flag_(flag), view_(view) {
    flag_ = true;
    view_.SetSendEnabled(false);
  }
  ~BusyScope() {
    flag_ = false;
    view_.SetSendEnabled(true);
  }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool& flag_;
  IMailView& view_;
};

// A setting that cannot take effect: the message is not sent.
class SettingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace

void TKurnoMailController::RequestStop() {
  if (!fBusy) return;
  fStopRequested = true;
  fMailer->Cancel();
}

void TKurnoMailController::bEnviarLoteClick() {
  // A press during a send (the window keeps handling input while the
  // message goes out) must not start a second send on the same component.
  if (fBusy) return;
  BusyScope busy(fBusy, fView);
  fStopRequested = false;
  fView.ClearLog();
  fErrorCount = 0;
  fSentCount = 0;
  fFailureCount = 0;
  // Captured once: every message of this press carries the same body.
  fCapturedBody = fView.Body();

  if (!IsBatchMode(fParams.modePath)) {
    fRecipient = fView.Recipient();
    bEnviarClick();
    Log(texts::kSendEnd);
    return;
  }
  RunBatch();
}

void TKurnoMailController::RunBatch() {
  const auto local = fDrives.Resolve(fParams.document);
  Result<std::vector<std::string>> lines =
      local ? textfile::LoadLines(*local)
            : Result<std::vector<std::string>>(MakeError(
                  ErrorKind::kNotFound,
                  "Cannot open file \"" + fParams.document + "\". The drive does not exist."));
  if (!lines) {
    // Nothing is sent and the log stays empty; the box says why.
    ShowMessage(lines.error().message);
    ++fFailureCount;
    return;
  }
  Log(texts::kBatchStart);
  size_t number = 0;
  for (const auto& line : *lines) {
    ++number;
    if (fStopRequested) break;
    // A blank line (the end of many generated files) holds no message.
    if (ascii::Trim(line).empty()) continue;
    auto entry = ParseBatchLine(line);
    if (!entry) {
      Log(std::string(texts::kBadBatchLinePrefix) + std::to_string(number) +
          std::string(texts::kBadBatchLineSuffix));
      ++fErrorCount;
      ++fFailureCount;
      continue;
    }
    Log(entry->label + std::string(texts::kLabelSeparator) + entry->recipient);
    fRecipient = entry->recipient;
    fInBatch = true;
    fView.SetAttachments(JoinAttachmentField(fSettings.Attach, entry->attachments));
    if (entry->recipient == kUndefinedRecipient) {
      Log(texts::kInvalidAddress);
      ++fErrorCount;
      ++fFailureCount;
    } else {
      bEnviarClick();
    }
    fInBatch = false;
  }
  Log(texts::kBatchSeparator);
  Log(texts::kSendEnd);
  Log("");
  if (fErrorCount > 0) {
    Log(std::string(texts::kErrorCountPrefix) + std::to_string(fErrorCount));
    Log(texts::kCheckErrors);
  }
}

void TKurnoMailController::bEnviarClick() {
  fView.SetProgress(1);
  const std::string subject = AdvanceSubjectCounter(fView.Subject());
  fView.SetSubject(subject);

  auto& m = *fMailer;
  try {
    m.Clear();
    m.IsHTML = true;
    m.Subject = subject;
    ConfigureMail();
    const TMailBody body = BuildMailBody(fCapturedBody, fView.Attachments());
    // The window shows what goes out while it goes.
    fView.SetBody(Join(body.lines, "\r\n"));
    m.Body = body.lines;
    AddAttachments(body.attachments);
    m.Send(false);
  } catch (const mailer::EMailAbort&) {
    // The error handler has shown and logged the error already.
  } catch (const mailer::EMailError& e) {
    // Raised past the handler (it always asks for the silent abort, so this
    // is an error of the component's own), shown the same way.
    ReportSendError(e.what());
  } catch (const SettingError& e) {
    ReportSendError(e.what());
  }
  fView.SetBody(fCapturedBody);
}

void TKurnoMailController::ConfigureMail() {
  const TSettings& s = fSettings;
  const auto port = ParseProfileInteger(s.Port);
  if (!port || *port < 1 || *port > 65535) {
    throw SettingError(std::string(texts::kBadPortPrefix) + "\"" + s.Port + "\"");
  }
  // Out-of-range ordinals would silently pick another charset.
  if (s.DefaultCharset < 0 || s.DefaultCharset >= mime::kMimeCharsetCount) {
    throw SettingError(std::string(texts::kBadCharsetPrefix) + std::to_string(s.DefaultCharset));
  }
  auto& m = *fMailer;
  m.From = s.From;
  m.FromName = s.FromName;
  m.SetHost(s.Host);
  m.SetUsername(s.User);
  m.SetPassword(s.Pass);
  m.SetPort(std::to_string(*port));
  m.SetTLS(s.TLS);
  m.SetSSL(s.SSL);
  m.DefaultCharset = static_cast<mime::TMimeCharset>(s.DefaultCharset);
  // "IdeCharset" is kept in the settings, but the texts handed over are
  // UTF-8 whatever it says.
  m.IDECharset = mime::TMimeCharset::UTF_8;
  m.SetVerifyCert(s.VerifyCert);
  const auto caFile =
      s.CertCAFile.empty() ? std::optional<std::string>("") : fDrives.Resolve(s.CertCAFile);
  if (!caFile)
    throw SettingError("Cannot open file \"" + s.CertCAFile + "\". The drive does not exist.");
  m.SetCertCAFile(*caFile);
  // The token endpoint is held to the component's own bound and trusts the
  // same certificates as the SMTP server.
  const oauth2::THttpsOptions https{*caFile, m.TimeOut > 0 ? m.TimeOut : m.SMTP().Timeout};
  auto oauth = OAuth2ConfigOf(s, fConfigLocal, fDrives, https);
  if (!oauth) throw SettingError(oauth.error().message);
  if (!oauth->enabled) {
    m.SetTokenProvider(nullptr);
  } else {
    if (!fTokenProvider) {
      fTokenProvider = std::make_shared<oauth2::TTokenProvider>(oauth->provider, RealClock());
    }
    m.SetTokenProvider(fTokenProvider);
  }
  m.AddAddress(fRecipient, "");
  m.Subject = fView.Subject();
  m.ReadingConfirmation = true;
}

void TKurnoMailController::AddAttachments(const std::vector<TAttachmentItem>& items) {
  auto& m = *fMailer;
  for (const auto& item : items) {
    const auto local = fDrives.Resolve(item.path);
    // A drive that does not exist holds no file; the component's own text
    // says so, as for any missing file.
    if (!local) throw mailer::EMailError("Add Attachment: File not Exists.");
    if (item.picture) {
      m.AddAttachment(*local, item.description, mailer::TMailAttachmentDisposition::adInline);
    } else {
      m.AddAttachment(*local);
    }
  }
}

void TKurnoMailController::Mailer1MailProcess(TMailStatus status) {
  fView.SetProgress(static_cast<int>(status));
  if (status == TMailStatus::pmsDone) {
    Log("");
    fView.SetProgress(100);
    fView.SetProgress(0);
    ++fSentCount;
  }
  fView.ProcessPendingEvents();
}

void TKurnoMailController::Mailer1MailException(const mailer::EMailError& e, bool& throwIt) {
  throwIt = false;
  ReportSendError(e.what());
}

void TKurnoMailController::ReportSendError(std::string_view text) {
  // A send stopped because the window is closing needs no box.
  if (!fStopRequested) ShowMessage(text);
  if (fInBatch) {
    ++fErrorCount;
    fInBatch = false;
  }
  ++fFailureCount;
  Log(std::string(texts::kSendErrorPrefix) + std::string(text));
  Log("");
}

}  // namespace kurno::kurnomail
