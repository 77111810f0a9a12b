#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "mail/mime/mimelines.h"
#include "mail/net/netclient.h"
#include "mail/net/tcpsocket.h"

// The client side of one SMTP dialogue (RFC 5321) with the extensions the
// mail component uses: EHLO capabilities, STARTTLS (RFC 3207), AUTH PLAIN,
// LOGIN and CRAM-MD5 (RFC 4954, 4616, 2195), OAuth 2.0 bearer tokens by
// XOAUTH2 and OAUTHBEARER (RFC 7628), SIZE (RFC 1870), 8BITMIME
// (RFC 6152), DSN parameters (RFC 3461) and enhanced status codes (RFC 2034,
// 3463). Nothing here throws: every operation answers true or false and
// leaves the last reply in ResultCode, ResultString and FullResult, and why
// it failed in LastFailure.
//
// Against a hostile server: credentials go out only inside TLS when the
// caller asked for TLS; nothing that came before the TLS handshake counts
// as protected; every wait has a deadline (a whole reply within Timeout, a
// send within the socket's NonblockSendTimeout, connect and handshake within
// the socket's ConnectionTimeout, or Timeout when that is 0); a reply is
// capped in lines and bytes; command arguments holding CR, LF or NUL are
// refused before anything is sent; message lines are split at any line
// break before dot-stuffing, so no item can end the data early.
namespace kurno::smtp {

enum TDeliveryStatusNotificationEvents { dsnSucecess, dsnFailure, dsnDelay };
using TDeliveryStatusNotification = std::set<TDeliveryStatusNotificationEvents>;

// Why the last operation failed; ResultString then holds the server's reply
// or, for the client's own refusals, a text of the client's.
enum class TSmtpFailure {
  None,
  Reply,         // the server answered with a refusal (or an unexpected code)
  Connection,    // connect, TLS or the connection itself failed
  Timeout,       // a reply, send, connect or handshake ran out of time
  InvalidInput,  // an argument holds CR, LF or NUL: nothing was sent
  Security,      // TLS was asked for and cannot be had, or the server injected data
  ReplyTooLong,  // a reply passed kMaxReplyLines or kMaxReplyBytes
  Cancelled,     // Cancel was called
};

// A reply longer than this ends the session.
inline constexpr size_t kMaxReplyLines = 1000;
inline constexpr size_t kMaxReplyBytes = 1024 * 1024;

class TSmtpClient : public net::TNetClient {
 public:
  TSmtpClient();
  ~TSmtpClient() override;

  net::TTcpSocket& Sock() { return *sock_; }

  std::string SystemName;  // sent with EHLO and HELO
  bool AutoTLS = false;    // STARTTLS; with credentials, required
  bool FullSSL = false;    // TLS right after connecting (implicit TLS)
  // An OAuth 2.0 access token: when set, the login signs in with XOAUTH2 or
  // OAUTHBEARER (UserName is the mailbox) and never sends Password.
  std::string AccessToken;
  TDeliveryStatusNotification DeliveryStatusNotification;

  int32_t ResultCode() const { return resultCode_; }
  const std::string& ResultString() const { return resultString_; }
  const std::vector<std::string>& FullResult() const { return fullResult_; }
  const std::vector<std::string>& ESMTPcap() const { return esmtpCap_; }
  bool ESMTP() const { return esmtp_; }
  bool AuthDone() const { return authDone_; }
  bool ESMTPSize() const { return esmtpSize_; }
  int32_t MaxSize() const { return maxSize_; }
  int32_t EnhCode1() const { return enh1_; }
  int32_t EnhCode2() const { return enh2_; }
  int32_t EnhCode3() const { return enh3_; }
  TSmtpFailure LastFailure() const { return failure_; }
  // The error a server gave in its 334 challenge when it refused the access
  // token, decoded ("status 401, schemes bearer, ..."); empty otherwise.
  const std::string& OAuthError() const { return oauthError_; }
  // True when the last login failed because the server refused the access
  // token (a fresh token may succeed where this one did not).
  bool TokenRefused() const { return tokenRefused_; }

  // With UserName or Password set, true only when authentication succeeded.
  bool Login();
  bool Logout();
  bool Reset();
  bool NoOp();
  bool MailFrom(const std::string& value, int32_t size);
  // eightBitBody: the message holds bytes above 127; " BODY=8BITMIME" is
  // added when the server announced 8BITMIME.
  bool MailFrom(const std::string& value, int32_t size, bool eightBitBody);
  bool MailTo(const std::string& value);
  // The lines are the message's bytes as composed; an item holding line
  // breaks (CR LF, CR or LF) goes out as the lines they separate. Each line
  // is dot-stuffed and sent in batches of about 1500 bytes.
  bool MailData(const std::vector<std::string>& value);
  // The same from the composer's line list, streamed without a copy.
  bool MailData(const mime::TMimeLines& value);
  bool Etrn(const std::string& value);
  bool Verify(const std::string& value);
  bool StartTLS();
  std::string FindCap(const std::string& value) const;
  std::string EnhCodeString() const;
  int ReadReply();

  // True when a line holds a byte above 127 (for MailFrom's eightBitBody).
  static bool HasEightBit(const std::vector<std::string>& lines);
  static bool HasEightBit(const mime::TMimeLines& lines);

  // Safe from any thread: a wait in progress ends at once and the operation
  // fails with TSmtpFailure::Cancelled, ResultString kCancelledText and the
  // connection closed (a message cut short is never completed). Every later
  // operation fails the same way until ResetCancel.
  void Cancel();
  void ResetCancel();
  bool CancelRequested() const { return cancelled_; }

 private:
  class DataWriter;

  // Every public operation runs between Begin and End: Begin refuses at
  // once after a Cancel; End classifies a failure and closes the connection
  // after a Cancel.
  bool Begin();
  bool End(bool ok);
  // The client's own refusal: code 0, the text in ResultString.
  bool Refuse(TSmtpFailure why, const std::string& text, bool closeConnection);
  // False (with the refusal made) when the text holds CR, LF or NUL.
  bool CheckArgument(const std::string& text, const char* what);
  bool LoginSteps();
  bool StartTlsSteps();
  bool MailFromSteps(const std::string& value, int32_t size, bool eightBitBody);
  bool SendData(const std::function<void(DataWriter&)>& feed);
  bool OpenConnection();
  bool SendEhlo();
  bool SendHelo();
  void FillCapabilities();
  void Authenticate();
  bool AuthenticatePlain();
  bool AuthenticateLogin();
  bool AuthenticateCramMd5();
  void AuthenticateOAuth(const std::string& caps);
  bool AuthenticateBearer(const char* mechanism, const std::string& response,
                          const std::string& errorAck);
  void SendCommand(const std::string& text);
  void SendLine(const std::string& bytes);
  // A line holding credentials: the monitor sees `shown` instead.
  void SendSecretLine(const std::string& bytes, const std::string& shown);
  bool Command2xx(const std::string& text);

  std::unique_ptr<net::TTcpSocket> sock_;
  int32_t resultCode_ = 0;
  std::string resultString_;
  std::vector<std::string> fullResult_;
  std::vector<std::string> esmtpCap_;
  bool esmtp_ = false;
  bool authDone_ = false;
  bool esmtpSize_ = false;
  int32_t maxSize_ = 0;
  int32_t enh1_ = 0;
  int32_t enh2_ = 0;
  int32_t enh3_ = 0;
  TSmtpFailure failure_ = TSmtpFailure::None;
  std::string oauthError_;
  bool tokenRefused_ = false;
  std::atomic<bool> cancelled_{false};
};

// The client's own texts in ResultString.
inline constexpr const char* kNoStartTlsText =
    "O servidor não ofereceu STARTTLS; a senha não foi enviada";
inline constexpr const char* kNoEhloAuthText =
    "O servidor não aceitou EHLO; a autenticação não foi feita";
inline constexpr const char* kNoAuthMechanismText =
    "O servidor não ofereceu um mecanismo de autenticação conhecido (PLAIN, LOGIN, CRAM-MD5); "
    "a senha não foi enviada";
inline constexpr const char* kNoOAuthMechanismText =
    "O servidor não ofereceu XOAUTH2 nem OAUTHBEARER; o token de acesso não foi enviado e a "
    "senha não é usada no lugar dele";
inline constexpr const char* kBadAccessTokenText =
    "O token de acesso contém caracteres inválidos; nada foi enviado";
inline constexpr const char* kInjectionText =
    "O servidor enviou dados depois de aceitar o STARTTLS, antes da negociação TLS; a sessão foi "
    "encerrada";
inline constexpr const char* kReplyTooLongText =
    "A resposta do servidor passou de 1000 linhas ou 1 MiB; a sessão foi encerrada";
inline constexpr const char* kCancelledText = "Operação cancelada";

}  // namespace kurno::smtp
