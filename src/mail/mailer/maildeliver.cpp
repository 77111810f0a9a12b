// Delivery in the calling thread: the steps, the retry rule and the one
// error path.
#include <climits>

#include "mail/mailer/addresses.h"
#include "mail/mailer/mailer.h"
#include "mail/mailer/mailerthread.h"
#include "mail/mailer/masking.h"
#include "mail/mime/codecs.h"
#include "mail/oauth2/smtp_login.h"
#include "mail/smtp/oauthsasl.h"

namespace kurno::mailer {
namespace {

constexpr char kCancelledText[] = "Envio cancelado.";
constexpr char kLoginFailedText[] = "SMTP Error: Unable to Login.";
constexpr char kMask[] = "********";

void ReplaceAll(std::string& text, const std::string& what) {
  if (what.empty()) return;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) {
    text.replace(at, what.size(), kMask);
    at += sizeof kMask - 1;
  }
}

}  // namespace

// A server may echo what it was sent; the password never reaches an error
// text, in clear or as the Base64 the login sent.
std::string MaskSecret(std::string text, const std::string& password) {
  if (password.empty()) return text;
  ReplaceAll(text, password);
  ReplaceAll(text, mime::Base64Encode(password));
  return text;
}

namespace {

// The access token as the server may echo it: alone, in Base64, or as the
// Base64 of the SASL message that carried it.
std::string MaskToken(std::string text, const std::string& user, const std::string& token) {
  if (token.empty()) return text;
  text = MaskSecret(std::move(text), token);
  ReplaceAll(text, mime::Base64Encode(smtp::oauth::XOAuth2Response(user, token)));
  ReplaceAll(text, mime::Base64Encode(smtp::oauth::OAuthBearerResponse(user, token)));
  return text;
}

}  // namespace

void TMailer::RaiseMailError(const std::string& text) {
  fGetLastSmtpError = MaskToken(MaskSecret(text, Password()), Username(), fSMTP->AccessToken);
  try {
    MailProcess(TMailStatus::pmsError);
    HandleMailException(std::make_unique<EMailError>(fGetLastSmtpError));
  } catch (...) {
    Clear();
    throw;
  }
}

void TMailer::RaiseCancelled() {
  // Closing without QUIT: a server holding part of the message data drops it.
  fSMTP->Sock().CloseSocket();
  fSMTP->ResetCancel();
  fGetLastSmtpError = kCancelledText;
  try {
    MailProcess(TMailStatus::pmsCancelled);
    HandleMailException(std::make_unique<EMailCancelled>(kCancelledText));
  } catch (...) {
    Clear();
    throw;
  }
}

void TMailer::CheckCancelled() {
  if (fCancelled) RaiseCancelled();
}

void TMailer::TryStep(const std::function<bool()>& step, const char* failureText) {
  for (int c = 1; c <= Attempts; ++c) {
    CheckCancelled();
    if (step()) return;
    CheckCancelled();
    if (c >= Attempts) {
      std::string reason = fSMTP->ResultString();
      // The transport failed after the last reply (no connection, a
      // time-out, a certificate refused after "220 Ready to start TLS"): the
      // reply alone would name the wrong cause, so the transport's own
      // description follows it.
      if (fSMTP->Sock().LastError() != 0) {
        if (!reason.empty()) reason += "\r\n";
        reason += fSMTP->Sock().GetErrorDescEx();
      }
      RaiseMailError(std::string(failureText) + "\r\n" + reason);
    }
  }
}

void TMailer::LoginStep() {
  if (fTokenProvider) {
    LoginWithToken();
  } else {
    TryStep([&] { return fSMTP->Login(); }, kLoginFailedText);
  }
}

void TMailer::LoginWithToken() {
  for (int c = 1; c <= Attempts; ++c) {
    CheckCancelled();
    const oauth2::TLoginResult r = oauth2::SignInWithAccessToken(*fSMTP, *fTokenProvider);
    if (r.ok()) return;
    CheckCancelled();
    // The provider's refusal (a revoked refresh token, a bad client) and a
    // token refused even after its renewal come back the same on another
    // try, and each try would cost the endpoint a request: only a failure
    // of the session itself is tried again.
    if (c >= Attempts || r.failure != oauth2::TLoginFailure::Server) {
      std::string reason = r.error;
      if (reason.empty() && fSMTP->Sock().LastError() != 0) reason = fSMTP->Sock().GetErrorDescEx();
      RaiseMailError(std::string(kLoginFailedText) + "\r\n" + reason);
    }
  }
}

void TMailer::ApplyTimeOut() {
  if (TimeOut <= 0) return;
  fSMTP->Timeout = TimeOut;
  fSMTP->Sock().ConnectionTimeout = TimeOut;
  // A server that stops reading the message data is a stall like any other.
  fSMTP->Sock().NonblockSendTimeout = TimeOut;
}

void TMailer::DeliverMessage() {
  TCancelGroup::Membership member(*fCancelGroup, this);
  BuildMimeMessage();

  // Addresses set directly (From, or lists filled past the Add operations)
  // are checked too, before anything goes out.
  auto check = [&](const char* field, const std::string& address) {
    if (!IsAcceptableAddress(address)) RaiseMailError(InvalidAddressText(field, address));
  };
  check("From", From);
  const mime::TMessageHeader& header = fMimeMessage->Header();
  for (const auto& e : header.ToList) check("To", BareAddress(e));
  for (const auto& e : header.CCList) check("CC", BareAddress(e));
  for (const auto& e : BCC) check("BCC", BareAddress(e));

  ApplyTimeOut();
  CheckCancelled();
  MailProcess(TMailStatus::pmsLoginSMTP);
  if (Host().empty()) RaiseMailError("SMTP Error: Server not informed");
  LoginStep();

  fSMTP->DeliveryStatusNotification.clear();
  if (DeliveryConfirmation) {
    if (fSMTP->FindCap("DSN").empty()) {
      RaiseMailError("SMTP Error: The SMTP Server does not support Delivery Status Notification");
    }
    fSMTP->DeliveryStatusNotification = {smtp::dsnSucecess, smtp::dsnFailure};
  }

  MailProcess(TMailStatus::pmsStartSends);
  const size_t size = fArqMIMe.TextSize();
  const int32_t declared = size > INT32_MAX ? 0 : static_cast<int32_t>(size);
  const mime::TMimeLines& lines = fMimeMessage->Lines();
  const bool eightBit = smtp::TSmtpClient::HasEightBit(lines);
  TryStep([&] { return fSMTP->MailFrom(From, declared, eightBit); },
          "SMTP Error: Unable to send MailFrom.");

  MailProcess(TMailStatus::pmsSendTo);
  for (const auto& e : header.ToList) {
    TryStep([&] { return fSMTP->MailTo(BareAddress(e)); }, "SMTP Error: Unable to send MailTo.");
  }
  if (!header.CCList.empty()) {
    MailProcess(TMailStatus::pmsSendCC);
    for (const auto& e : header.CCList) {
      TryStep([&] { return fSMTP->MailTo(BareAddress(e)); }, "SMTP Error: Unable to send CC list.");
    }
  }
  if (!BCC.empty()) {
    MailProcess(TMailStatus::pmsSendBCC);
    for (const auto& e : BCC) {
      TryStep([&] { return fSMTP->MailTo(BareAddress(e)); },
              "SMTP Error: Unable to send BCC list.");
    }
  }

  MailProcess(TMailStatus::pmsSendData);
  // The composer's lines go out as they are stored, dot-stuffed on the way:
  // the message is never copied into a second list.
  TryStep([&] { return fSMTP->MailData(lines); }, "SMTP Error: Unable to send Mail data.");
  // The server has the message: from here a cancel no longer undoes it. One
  // that came in the meantime has closed the connection; the logout is then
  // left out.
  member.Leave();
  const bool lateCancel = fCancelled.exchange(false);
  fSMTP->ResetCancel();

  MailProcess(TMailStatus::pmsLogoutSMTP);
  if (lateCancel) {
    fSMTP->Sock().CloseSocket();
  } else {
    TryStep([&] { return fSMTP->Logout(); }, "SMTP Error: Unable to Logout.");
  }

  MailProcess(TMailStatus::pmsDone);
  try {
    if (OnAfterMailProcess) OnAfterMailProcess(*this);
  } catch (...) {
    Clear();
    throw;
  }
  Clear();
}

void TMailer::Send(bool UseThreadNow) {
  if (UseThreadNow) {
    StartThreadedDelivery();
    return;
  }
  // A cancel of an earlier send does not reach this one.
  fCancelled = false;
  fSMTP->ResetCancel();
  DeliverMessage();
}

void TMailer::Cancel() {
  fCancelGroup->CancelAll();
}

}  // namespace kurno::mailer
