#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "mail/charsets/charsets.h"
#include "mail/mailer/attachments.h"
#include "mail/mailer/mailtypes.h"
#include "mail/mime/mimelines.h"
#include "mail/mime/mimemessage.h"
#include "mail/oauth2/token_provider.h"
#include "mail/smtp/smtpclient.h"

// The mail component: one outgoing message (sender, recipients, subject,
// HTML and plain bodies, attachments, options), composed into a MIME
// message and delivered over SMTP in a fixed sequence of steps, each tried
// up to Attempts times and reported through OnMailProcess. Every delivery
// failure takes one error path: GetLastSmtpError, pmsError, OnMailException
// (which decides between raising the error and the silent abort), and the
// message cleared. Texts are UTF-8 (IDECharset says otherwise when a caller
// hands over bytes in another charset).
namespace kurno::mailer {

class TMailer;
class TCancelGroup;

using TNotifyEvent = std::function<void(TMailer& Sender)>;
using TOnMailProcess = std::function<void(const TMailer& AMail, TMailStatus aStatus)>;
// ThrowIt starts true; a handler that sets it false turns the error into the
// silent abort (EMailAbort).
using TOnMailException =
    std::function<void(const TMailer& AMail, const EMailError& E, bool& ThrowIt)>;

class TMailer {
 public:
  TMailer();
  ~TMailer();
  TMailer(const TMailer&) = delete;
  TMailer& operator=(const TMailer&) = delete;

  // --- configuration ------------------------------------------------------
  std::string Name;
  int Tag = 0;

  // Stored in the SMTP client.
  const std::string& Host() const { return fSMTP->TargetHost; }
  void SetHost(const std::string& v) { fSMTP->TargetHost = v; }
  const std::string& Port() const { return fSMTP->TargetPort; }
  void SetPort(const std::string& v) { fSMTP->TargetPort = v; }
  const std::string& Username() const { return fSMTP->UserName; }
  void SetUsername(const std::string& v) { fSMTP->UserName = v; }
  const std::string& Password() const { return fSMTP->Password; }
  void SetPassword(const std::string& v) { fSMTP->Password = v; }
  // Implicit TLS (the client's FullSSL); SetSSL() reads it.
  bool SetSSL() const { return fSMTP->FullSSL; }
  void SetSSL(bool on) { fSMTP->FullSSL = on; }
  // STARTTLS (the client's AutoTLS); SetTLS() reads it.
  bool SetTLS() const { return fSMTP->AutoTLS; }
  void SetTLS(bool on) { fSMTP->AutoTLS = on; }
  // The server's certificate and host name are checked unless turned off.
  bool VerifyCert() const;
  void SetVerifyCert(bool on);
  // A PEM file of certificates trusted beside the system's store.
  const std::string& CertCAFile() const;
  void SetCertCAFile(const std::string& path);
  // OAuth 2.0 sign-in: with a token provider set, the login signs in with
  // its access token (XOAUTH2 or OAUTHBEARER, Username being the mailbox)
  // and never sends Password; a token the server refuses is renewed once.
  // The provider is shared with the background copies and kept between
  // messages, so one token serves a whole batch until it nears expiry.
  // nullptr (the default) signs in with the password.
  const std::shared_ptr<oauth2::TTokenProvider>& TokenProvider() const { return fTokenProvider; }
  void SetTokenProvider(std::shared_ptr<oauth2::TTokenProvider> provider);

  // Stored in the message header; Clear sets it to MP_unknown, so it holds
  // for one delivery.
  mime::TMessagePriority Priority() const;
  void SetPriority(mime::TMessagePriority p);

  bool ReadingConfirmation = false;   // Disposition-Notification-To
  bool DeliveryConfirmation = false;  // Return-Receipt-To and DSN (RFC 3461)
  bool IsHTML = false;                // Body is HTML and is sent
  bool UseThread = false;             // what Send() without argument does
  int32_t TimeOut = 0;                // ms for replies, connect and handshake; 0 keeps the client's
  uint8_t Attempts = 3;               // tries per delivery step
  std::string From;
  std::string FromName;
  std::string Subject;
  mime::TMimeCharset DefaultCharset = mime::TMimeCharset::UTF_8;  // announced in the message
  mime::TMimeCharset IDECharset = mime::kProgramCharset;          // of the texts handed over

  TNotifyEvent OnBeforeMailProcess;
  TOnMailProcess OnMailProcess;
  TNotifyEvent OnAfterMailProcess;
  TOnMailException OnMailException;

  // --- the message ----------------------------------------------------------
  std::vector<std::string> Body;     // HTML, one entry per line
  std::vector<std::string> AltBody;  // plain text
  std::vector<std::string> ReplyTo;
  std::vector<std::string> BCC;
  TMailAttachments& Attachments() { return fAttachments; }
  const TMailAttachments& Attachments() const { return fAttachments; }
  mime::TMimeMessage& MimeMessage() { return *fMimeMessage; }
  const mime::TMimeMessage& MimeMessage() const { return *fMimeMessage; }
  smtp::TSmtpClient& SMTP() { return *fSMTP; }
  const smtp::TSmtpClient& SMTP() const { return *fSMTP; }

  // The text of the last delivery error; kept until the next one.
  const std::string& GetLastSmtpError() const { return fGetLastSmtpError; }
  // The last composed message (its lines, each ended by CR LF); Clear keeps it.
  const mime::TMimeLines& ComposedMessage() const { return fArqMIMe; }

  // --- operations -------------------------------------------------------------
  // Copies another component's configuration and message (see mailer.cpp).
  void Assign(const TMailer& source);
  // Empties the message; the configuration stays.
  void Clear();
  void ClearAttachments() { fAttachments.Clear(); }

  // With a name: one entry "name" <address>. Without: the address text is
  // split at the first of ";", "," and "|" that it holds. Addresses holding
  // a line break, "<", ">" or NUL are refused.
  void AddAddress(const std::string& aEmail, const std::string& aName = {});
  void AddCC(const std::string& aEmail, const std::string& aName = {});
  void AddReplyTo(const std::string& aEmail, const std::string& aName = {});
  void AddBCC(const std::string& aEmail);

  void AddAttachment(const std::string& aFileName, const std::string& aDescription,
                     TMailAttachmentDisposition aDisposition);
  void AddAttachment(const std::string& aFileName);
  // The whole stream, read from its start; nullptr is an error.
  void AddAttachment(std::istream* aStream, const std::string& aDescription,
                     TMailAttachmentDisposition aDisposition);
  void AddAttachment(std::istream* aStream);

  // Composes the message into MimeMessage and ComposedMessage.
  void BuildMimeMessage();
  // true: delivers a private copy in a background thread and returns at
  // once; false: delivers here.
  void Send(bool UseThreadNow);
  void Send() { Send(UseThread); }
  // Stops the deliveries of this component that are running or waiting
  // (its background copies included), from any thread. Each ends with
  // pmsCancelled and EMailCancelled; none counts as sent.
  void Cancel();

  // Composes and writes the message to a file (nothing is sent), then Clear.
  void SaveToFile(const std::string& AFileName);
  // Writes the last composed message; false when writing failed.
  bool SaveToStream(std::ostream& AStream) const;

  void MailProcess(TMailStatus aStatus);

 private:
  friend class TMailerThread;
  friend class TCancelGroup;

  void DeliverMessage();
  [[noreturn]] void RaiseMailError(const std::string& text);
  [[noreturn]] void RaiseCancelled();
  [[noreturn]] void HandleMailException(std::unique_ptr<EMailError> E);
  // Runs `step` up to Attempts times; after the last failure, the error path
  // with `failureText` and the server's reply.
  void TryStep(const std::function<bool()>& step, const char* failureText);
  // The login step: the password's through TryStep, or the token's.
  void LoginStep();
  void LoginWithToken();
  void CheckCancelled();
  void ApplyTimeOut();
  void StartThreadedDelivery();
  void AddTo(std::vector<std::string>& list, const char* field, const std::string& aEmail,
             const std::string& aName);
  std::string ConvertIn(const std::string& text) const;

  std::unique_ptr<smtp::TSmtpClient> fSMTP;
  std::shared_ptr<oauth2::TTokenProvider> fTokenProvider;
  std::unique_ptr<mime::TMimeMessage> fMimeMessage;
  mime::TMimeLines fArqMIMe;
  TMailAttachments fAttachments;
  std::string fGetLastSmtpError;
  // Shared with the background copies made by Send(true), so that Cancel
  // reaches them.
  std::shared_ptr<TCancelGroup> fCancelGroup;
  std::atomic<bool> fCancelled{false};
};

}  // namespace kurno::mailer
