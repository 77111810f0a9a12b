#include "mail/smtp/smtpclient.h"

#include <climits>
#include <utility>

#include "mail/mime/codecs.h"
#include "mail/net/sockerrors.h"
#include "mail/smtp/oauthsasl.h"
#include "mail/smtp/smtpreply.h"
#include "platform/ascii.h"
#include "platform/codepage.h"

namespace kurno::smtp {
namespace {

using net::TNetClient;
using net::TTcpSocket;

// A reply line may not grow without bound: a longer one ends the read.
constexpr int32_t kMaxReplyLine = 64 * 1024;
// What the monitor sees in place of credentials.
constexpr const char* kMasked = "****";
// Message data goes out in sends of about this many characters.
constexpr size_t kDataBatch = 1500;

struct NotifyKeyword {
  TDeliveryStatusNotificationEvents event;
  const char* keyword;
};

// RFC 3461's NOTIFY keywords, in the order they are written.
constexpr NotifyKeyword kNotifyKeywords[] = {
    {dsnSucecess, "SUCCESS"},
    {dsnFailure, "FAILURE"},
    {dsnDelay, "DELAY"},
};

// Internal text is UTF-8; the wire carries the system's 8-bit code page.
std::string ToWire(const std::string& text) {
  return codepage::Utf8ToAnsi(text);
}
std::string FromWire(const std::string& bytes) {
  return codepage::AnsiToUtf8(bytes);
}

bool Is2xx(int code) {
  return code / 100 == 2;
}

// The number after "SIZE ", 0 when there is none or it does not fit.
int32_t SizeLimit(const std::string& cap) {
  std::string digits = cap.size() > 5 ? cap.substr(5) : "";
  while (!digits.empty() && digits.back() == ' ') digits.pop_back();
  if (digits.empty() || digits.size() > 10) return 0;
  long long v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
  }
  return v > INT32_MAX ? 0 : static_cast<int32_t>(v);
}

bool HasLineBreakOrNul(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool HasHighByte(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) > 127) return true;
  }
  return false;
}

// While it lives, a connect or TLS handshake without a ConnectionTimeout of
// its own is bounded by the client's Timeout.
class ConnectBound {
 public:
  ConnectBound(TTcpSocket& sock, int32_t timeout) : sock_(sock), saved_(sock.ConnectionTimeout) {
    if (saved_ <= 0 && timeout > 0) sock_.ConnectionTimeout = timeout;
  }
  ~ConnectBound() { sock_.ConnectionTimeout = saved_; }
  ConnectBound(const ConnectBound&) = delete;
  ConnectBound& operator=(const ConnectBound&) = delete;

 private:
  TTcpSocket& sock_;
  int32_t saved_;
};

}  // namespace

// Dot-stuffs the message lines and sends them in batches; stops at the
// first failed send.
class TSmtpClient::DataWriter {
 public:
  DataWriter(TTcpSocket& sock, const std::atomic<bool>& cancelled)
      : sock_(sock), cancelled_(cancelled) {
    batch_.reserve(kDataBatch * 2);
  }

  // One item of the caller: a line, or several when it holds line breaks,
  // so that no item can put a lone "." on a line of its own (RFC 5321
  // section 4.1.1.4) or a bare LF on the wire.
  void Item(std::string_view item) {
    if (item.find_first_of("\r\n") == std::string_view::npos) {
      Line(item);
      return;
    }
    for (const auto& line : ascii::SplitLines(item)) Line(line);
  }

  // The rest of the batch and the final dot.
  void Finish() {
    if (!batch_.empty()) Flush();
    if (!failed_ && !cancelled_) {
      sock_.SendString(".\r\n");
      failed_ = sock_.LastError() != 0;
    }
  }
  bool Failed() const { return failed_; }

 private:
  void Line(std::string_view line) {
    if (failed_) return;
    // RFC 5321 section 4.5.2: a leading dot is doubled.
    const bool stuff = !line.empty() && line[0] == '.';
    if (batch_.size() + line.size() + (stuff ? 1 : 0) >= kDataBatch && !batch_.empty()) {
      Flush();
      if (failed_) return;
    }
    if (stuff) batch_ += '.';
    batch_ += line;
    batch_ += "\r\n";
  }
  // Once a send failed (or a cancel came), nothing more goes out: the rest
  // of a message must never follow a gap, nor its final dot.
  void Flush() {
    if (!failed_ && !cancelled_) sock_.SendString(batch_);
    batch_.clear();
    if (sock_.LastError() != 0 || cancelled_) failed_ = true;
  }

  TTcpSocket& sock_;
  const std::atomic<bool>& cancelled_;
  std::string batch_;
  bool failed_ = false;
};

TSmtpClient::TSmtpClient() : sock_(std::make_unique<TTcpSocket>()) {
  sock_->ConvertLineEnd = true;
  sock_->Owner = this;
  sock_->MaxLineLength = kMaxReplyLine;
  // ReadReply gives each line what is left of the reply's one deadline.
  sock_->InterPacketTimeout = false;
  SystemName = sock_->LocalName();
  Timeout = 60000;
  TargetPort = "25";
}

TSmtpClient::~TSmtpClient() = default;

void TSmtpClient::Cancel() {
  cancelled_ = true;
  sock_->Interrupt();
}

void TSmtpClient::ResetCancel() {
  cancelled_ = false;
  sock_->StopFlag = false;
}

bool TSmtpClient::Begin() {
  failure_ = TSmtpFailure::None;
  if (!cancelled_) return true;
  return End(false);
}

bool TSmtpClient::End(bool ok) {
  if (ok) {
    failure_ = TSmtpFailure::None;
    return true;
  }
  if (cancelled_) {
    Refuse(TSmtpFailure::Cancelled, kCancelledText, true);
    return false;
  }
  if (failure_ == TSmtpFailure::None) {
    const int e = sock_->LastError();
    failure_ = e == net::WSAETIMEDOUT ? TSmtpFailure::Timeout
               : e != 0               ? TSmtpFailure::Connection
                                      : TSmtpFailure::Reply;
  }
  return false;
}

bool TSmtpClient::Refuse(TSmtpFailure why, const std::string& text, bool closeConnection) {
  failure_ = why;
  resultCode_ = 0;
  resultString_ = text;
  fullResult_ = {text};
  enh1_ = enh2_ = enh3_ = 0;
  if (closeConnection) sock_->AbortSocket();
  return false;
}

bool TSmtpClient::CheckArgument(const std::string& text, const char* what) {
  if (!HasLineBreakOrNul(text)) return true;
  return Refuse(TSmtpFailure::InvalidInput,
                std::string(what) + " contém CR, LF ou NUL; nada foi enviado", false);
}

// After a Cancel nothing more is sent or awaited: the socket's stop flag
// fails one call only, and the client's flag covers the steps after it.
void TSmtpClient::SendLine(const std::string& bytes) {
  if (cancelled_) return;
  sock_->SendString(bytes + "\r\n");
}

void TSmtpClient::SendSecretLine(const std::string& bytes, const std::string& shown) {
  auto monitor = std::exchange(sock_->OnMonitor, nullptr);
  if (monitor) {
    const std::string line = shown + "\r\n";
    monitor(sock_.get(), true, line.data(), static_cast<int>(line.size()));
  }
  SendLine(bytes);
  sock_->OnMonitor = std::move(monitor);
}

void TSmtpClient::SendCommand(const std::string& text) {
  SendLine(ToWire(text));
}

int TSmtpClient::ReadReply() {
  fullResult_.clear();
  if (cancelled_) {
    resultString_.clear();
    fullResult_.emplace_back();
    resultCode_ = enh1_ = enh2_ = enh3_ = 0;
    return 0;
  }
  bool cut = false;
  bool tooLong = false;
  size_t bytes = 0;
  // One deadline for the whole reply: a server that sends a byte now and
  // then cannot keep the wait alive.
  const uint32_t start = sock_->Clock->TickCount();
  while (true) {
    const uint32_t elapsed = sock_->Clock->TickCount() - start;
    const int left = Timeout <= 0 || elapsed >= static_cast<uint32_t>(Timeout)
                         ? 0
                         : Timeout - static_cast<int>(elapsed);
    std::string line = FromWire(sock_->RecvString(left));
    resultString_ = line;
    fullResult_.push_back(std::move(line));
    if (sock_->LastError() != 0) {
      cut = true;
      break;
    }
    if (IsLastReplyLine(resultString_)) break;
    bytes += resultString_.size() + 2;
    if (fullResult_.size() >= kMaxReplyLines || bytes >= kMaxReplyBytes) {
      tooLong = true;
      break;
    }
  }
  // A reply cut short by a time-out, a closed connection or an endless line
  // was not received: it never counts as its first line's code.
  resultCode_ = cut ? 0 : ReplyCodeOf(fullResult_.front());
  EnhancedCode e = ParseEnhancedCode(fullResult_.front());
  enh1_ = e.cls;
  enh2_ = e.subject;
  enh3_ = e.detail;
  // The rest of a flood is never read: the session cannot go on.
  if (tooLong) Refuse(TSmtpFailure::ReplyTooLong, kReplyTooLongText, true);
  return resultCode_;
}

bool TSmtpClient::Command2xx(const std::string& text) {
  SendCommand(text);
  return Is2xx(ReadReply());
}

bool TSmtpClient::OpenConnection() {
  sock_->CloseSocket();
  sock_->Bind(IPInterface, "0");
  ConnectBound bound(*sock_, Timeout);
  if (sock_->LastError() == 0) sock_->Connect(TargetHost, TargetPort);
  if (sock_->LastError() == 0 && FullSSL) sock_->SSLDoConnect();
  return sock_->LastError() == 0;
}

bool TSmtpClient::SendEhlo() {
  SendCommand("EHLO " + SystemName);
  int code = ReadReply();
  return code >= 250 && code <= 259;
}

bool TSmtpClient::SendHelo() {
  SendCommand("HELO " + SystemName);
  int code = ReadReply();
  return code >= 250 && code <= 259;
}

void TSmtpClient::FillCapabilities() {
  esmtpCap_.clear();
  for (size_t i = 1; i < fullResult_.size(); ++i) {
    esmtpCap_.push_back(fullResult_[i].size() > 4 ? fullResult_[i].substr(4) : "");
  }
}

bool TSmtpClient::Login() {
  esmtp_ = true;
  authDone_ = false;
  esmtpCap_.clear();
  esmtpSize_ = false;
  maxSize_ = 0;
  oauthError_.clear();
  tokenRefused_ = false;
  if (!Begin()) return false;
  return End(LoginSteps());
}

bool TSmtpClient::LoginSteps() {
  // Refused before connecting: nothing of them reaches the wire.
  if (!CheckArgument(SystemName, "O nome do sistema (SystemName)") ||
      !CheckArgument(UserName, "O nome do usuário")) {
    return false;
  }
  // RFC 4616: NUL separates the PLAIN token's fields.
  if (Password.find('\0') != std::string::npos) {
    return Refuse(TSmtpFailure::InvalidInput, "A senha contém NUL; nada foi enviado", false);
  }
  // The token's characters are checked here, and never shown: a token that
  // could split the SASL message's fields is not sent.
  if (!AccessToken.empty() &&
      (!oauth::IsBearerToken(AccessToken) || !oauth::IsSaslUser(UserName))) {
    return Refuse(TSmtpFailure::InvalidInput,
                  oauth::IsSaslUser(UserName) ? kBadAccessTokenText
                                              : "O nome do usuário contém caracteres de controle; "
                                                "nada foi enviado",
                  false);
  }
  const bool credentials = !UserName.empty() || !Password.empty() || !AccessToken.empty();
  if (!OpenConnection()) return false;
  if (ReadReply() != 220) return false;
  if (!SendEhlo()) {
    // A flood or a cancel has closed the connection: no HELO after it.
    if (failure_ != TSmtpFailure::None || cancelled_) return false;
    esmtp_ = false;
    if (!SendHelo()) return false;
  }
  if (!esmtp_) {
    // A HELO-only server gets no TLS upgrade, no AUTH and no SIZE; with
    // credentials the login cannot be done as asked.
    if (!credentials) return true;
    if (AutoTLS && !FullSSL) return Refuse(TSmtpFailure::Security, kNoStartTlsText, true);
    return Refuse(TSmtpFailure::Security, kNoEhloAuthText, true);
  }
  FillCapabilities();
  if (!FullSSL && AutoTLS) {
    if (!FindCap("STARTTLS").empty()) {
      if (!StartTlsSteps()) return false;
      // RFC 3207: the capabilities learnt before TLS are forgotten.
      SendEhlo();
      FillCapabilities();
    } else if (credentials) {
      // The caller asked for TLS: the password never goes out in clear.
      return Refuse(TSmtpFailure::Security, kNoStartTlsText, true);
    }
  }
  if (credentials) {
    Authenticate();
    if (!authDone_) {
      if (failure_ != TSmtpFailure::None) return false;
      // No known mechanism offered: nothing was sent.
      if (resultCode_ / 100 == 2 && sock_->LastError() == 0) {
        return Refuse(TSmtpFailure::Security, kNoAuthMechanismText, false);
      }
      return false;
    }
  }
  std::string size = FindCap("SIZE");
  if (!size.empty()) {
    esmtpSize_ = true;
    maxSize_ = SizeLimit(size);
  }
  return true;
}

// The mechanisms are tried in a fixed preference, each only while none has
// succeeded.
void TSmtpClient::Authenticate() {
  std::string s = FindCap("AUTH ");
  if (s.empty()) s = FindCap("AUTH=");
  s = ascii::Upper(s);
  if (!AccessToken.empty()) {
    AuthenticateOAuth(s);
    return;
  }
  if (s.empty()) return;
  auto next = [&] { return !authDone_ && failure_ == TSmtpFailure::None && !cancelled_; };
  if (s.find("PLAIN") != std::string::npos && next()) authDone_ = AuthenticatePlain();
  if (s.find("LOGIN") != std::string::npos && next()) authDone_ = AuthenticateLogin();
  if (s.find("CRAM-MD5") != std::string::npos && next()) authDone_ = AuthenticateCramMd5();
}

bool TSmtpClient::AuthenticatePlain() {
  // RFC 4616: authorisation identity (empty), NUL, user, NUL, password.
  std::string token(1, '\0');
  token += ToWire(UserName);
  token += '\0';
  token += ToWire(Password);
  SendSecretLine("AUTH PLAIN " + mime::Base64Encode(token), std::string("AUTH PLAIN ") + kMasked);
  return ReadReply() == 235;
}

bool TSmtpClient::AuthenticateLogin() {
  SendCommand("AUTH LOGIN");
  if (ReadReply() != 334) return false;
  SendSecretLine(mime::Base64Encode(ToWire(UserName)), kMasked);
  if (ReadReply() != 334) return false;
  SendSecretLine(mime::Base64Encode(ToWire(Password)), kMasked);
  return ReadReply() == 235;
}

bool TSmtpClient::AuthenticateCramMd5() {
  SendCommand("AUTH CRAM-MD5");
  if (ReadReply() != 334) return false;
  // RFC 2195: HMAC-MD5 of the challenge keyed with the password.
  std::string challenge =
      mime::Base64Decode(resultString_.size() > 4 ? resultString_.substr(4) : "");
  std::string digest = mime::HmacMd5(challenge, ToWire(Password));
  SendSecretLine(mime::Base64Encode(ToWire(UserName) + " " + mime::HexOf(digest)), kMasked);
  return ReadReply() == 235;
}

// With an access token only the bearer mechanisms are used: a server that
// offers neither gets nothing, and the password is never tried instead.
// XOAUTH2 goes first, as the large providers announce it; a refused token
// is not offered again by the other mechanism, it would fare no better.
void TSmtpClient::AuthenticateOAuth(const std::string& caps) {
  if (caps.find("XOAUTH2") != std::string::npos) {
    authDone_ =
        AuthenticateBearer("XOAUTH2", oauth::XOAuth2Response(ToWire(UserName), AccessToken), "");
  } else if (caps.find("OAUTHBEARER") != std::string::npos) {
    authDone_ =
        AuthenticateBearer("OAUTHBEARER", oauth::OAuthBearerResponse(ToWire(UserName), AccessToken),
                           mime::Base64Encode(oauth::kOAuthBearerErrorAck));
  } else {
    Refuse(TSmtpFailure::Security, kNoOAuthMechanismText, false);
  }
}

bool TSmtpClient::AuthenticateBearer(const char* mechanism, const std::string& response,
                                     const std::string& errorAck) {
  const std::string command = std::string("AUTH ") + mechanism + " ";
  SendSecretLine(command + mime::Base64Encode(response), command + kMasked);
  int code = ReadReply();
  if (code == 235) return true;
  if (code == 334) {
    // The refusal comes first as a 334 carrying the provider's JSON error;
    // the exchange must be completed before the server gives its final
    // code (RFC 7628 section 3.2.3).
    oauthError_ = oauth::DescribeErrorChallenge(resultString_.size() > 4 ? resultString_.substr(4)
                                                                         : std::string());
    SendLine(errorAck);
    code = ReadReply();
  }
  // RFC 4954: 535 is "credentials invalid" (an expired or revoked token);
  // 454 is a temporary failure that a fresh token does not cure.
  tokenRefused_ = code == 535;
  if (!oauthError_.empty() && code != 0) {
    resultString_ += " (" + oauthError_ + ")";
  }
  return false;
}

bool TSmtpClient::StartTLS() {
  if (!Begin()) return false;
  return End(StartTlsSteps());
}

bool TSmtpClient::StartTlsSteps() {
  if (FindCap("STARTTLS").empty()) return false;
  SendCommand("STARTTLS");
  if (ReadReply() != 220 || sock_->LastError() != 0) return false;
  // RFC 3207 section 4.2: nothing may follow the 220 before the handshake.
  // Bytes already here were sent in plain text by the server (or someone
  // in between) to pass for protected replies: an attack, not a session.
  if (!sock_->LineBuffer().empty() || sock_->WaitingData() > 0) {
    return Refuse(TSmtpFailure::Security, kInjectionText, true);
  }
  ConnectBound bound(*sock_, Timeout);
  sock_->SSLDoConnect();
  return sock_->LastError() == 0;
}

bool TSmtpClient::Logout() {
  if (!Begin()) return false;
  SendCommand("QUIT");
  int code = ReadReply();
  sock_->CloseSocket();
  return End(code == 221);
}

bool TSmtpClient::Reset() {
  if (!Begin()) return false;
  return End(Command2xx("RSET"));
}

bool TSmtpClient::NoOp() {
  if (!Begin()) return false;
  return End(Command2xx("NOOP"));
}

bool TSmtpClient::MailFrom(const std::string& value, int32_t size) {
  return MailFrom(value, size, false);
}

bool TSmtpClient::MailFrom(const std::string& value, int32_t size, bool eightBitBody) {
  if (!Begin()) return false;
  return End(MailFromSteps(value, size, eightBitBody));
}

bool TSmtpClient::MailFromSteps(const std::string& value, int32_t size, bool eightBitBody) {
  if (!CheckArgument(value, "O remetente")) return false;
  std::string s = "MAIL FROM:<" + value + ">";
  if (esmtpSize_ && size > 0) s += " SIZE=" + std::to_string(size);
  // RFC 6152: 8-bit content is declared to a server that takes it.
  if (eightBitBody && !FindCap("8BITMIME").empty()) s += " BODY=8BITMIME";
  if (!DeliveryStatusNotification.empty()) s += " RET=FULL";
  return Command2xx(s);
}

bool TSmtpClient::MailTo(const std::string& value) {
  if (!Begin()) return false;
  if (!CheckArgument(value, "O destinatário")) return End(false);
  std::string s = "RCPT TO:<" + value + ">";
  std::string keywords;
  for (const auto& k : kNotifyKeywords) {
    if (DeliveryStatusNotification.count(k.event)) {
      if (!keywords.empty()) keywords += ",";
      keywords += k.keyword;
    }
  }
  if (!keywords.empty()) s += " NOTIFY=" + keywords + " ORCPT=rfc822;" + value;
  return End(Command2xx(s));
}

bool TSmtpClient::SendData(const std::function<void(DataWriter&)>& feed) {
  SendCommand("DATA");
  if (ReadReply() != 354) return false;
  // The batches and the final dot leave in full segments; the final dot's
  // send is not held back for an acknowledgement.
  sock_->SetSendCoalescing(true);
  DataWriter out(*sock_, cancelled_);
  feed(out);
  out.Finish();
  sock_->SetSendCoalescing(false);
  // A message cut short is never answered for: the connection is broken.
  if (out.Failed()) return false;
  return Is2xx(ReadReply());
}

bool TSmtpClient::MailData(const std::vector<std::string>& value) {
  if (!Begin()) return false;
  return End(SendData([&](DataWriter& out) {
    for (const auto& line : value) out.Item(line);
  }));
}

bool TSmtpClient::MailData(const mime::TMimeLines& value) {
  if (!Begin()) return false;
  return End(SendData([&](DataWriter& out) {
    for (std::string_view line : value) out.Item(line);
  }));
}

bool TSmtpClient::HasEightBit(const std::vector<std::string>& lines) {
  for (const auto& l : lines) {
    if (HasHighByte(l)) return true;
  }
  return false;
}

bool TSmtpClient::HasEightBit(const mime::TMimeLines& lines) {
  bool found = false;
  lines.ForEachChunk([&](std::string_view chunk) { found = found || HasHighByte(chunk); });
  return found;
}

bool TSmtpClient::Etrn(const std::string& value) {
  if (!Begin()) return false;
  if (!CheckArgument(value, "O argumento de ETRN")) return End(false);
  SendCommand("ETRN " + value);
  int code = ReadReply();
  return End(code >= 250 && code <= 259);
}

bool TSmtpClient::Verify(const std::string& value) {
  if (!Begin()) return false;
  if (!CheckArgument(value, "O argumento de VRFY")) return End(false);
  SendCommand("VRFY " + value);
  int code = ReadReply();
  return End(code >= 250 && code <= 259);
}

std::string TSmtpClient::FindCap(const std::string& value) const {
  for (const auto& cap : esmtpCap_) {
    if (ascii::StartsWithNoCase(cap, value)) return cap;
  }
  return {};
}

std::string TSmtpClient::EnhCodeString() const {
  return EnhancedCodeText({enh1_, enh2_, enh3_});
}

}  // namespace kurno::smtp
