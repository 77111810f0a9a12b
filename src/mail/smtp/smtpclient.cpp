#include "mail/smtp/smtpclient.h"

#include <climits>

#include "mail/mime/codecs.h"
#include "mail/smtp/smtpreply.h"
#include "platform/ascii.h"
#include "platform/codepage.h"

namespace kurno::smtp {
namespace {

using net::TNetClient;
using net::TTcpSocket;

// A reply line may not grow without bound: a longer one ends the read.
constexpr int32_t kMaxReplyLine = 64 * 1024;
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

}  // namespace

TSmtpClient::TSmtpClient() : sock_(std::make_unique<TTcpSocket>()) {
  sock_->ConvertLineEnd = true;
  sock_->Owner = this;
  sock_->MaxLineLength = kMaxReplyLine;
  SystemName = sock_->LocalName();
  Timeout = 60000;
  TargetPort = "25";
}

TSmtpClient::~TSmtpClient() = default;

void TSmtpClient::SendLine(const std::string& bytes) {
  sock_->SendString(bytes + "\r\n");
}

void TSmtpClient::SendCommand(const std::string& text) {
  SendLine(ToWire(text));
}

int TSmtpClient::ReadReply() {
  fullResult_.clear();
  bool cut = false;
  while (true) {
    std::string line = FromWire(sock_->RecvString(Timeout));
    resultString_ = line;
    fullResult_.push_back(line);
    if (sock_->LastError() != 0) {
      cut = true;
      break;
    }
    if (IsLastReplyLine(line)) break;
  }
  // A reply cut short by a time-out, a closed connection or an endless line
  // was not received: it never counts as its first line's code.
  resultCode_ = cut ? 0 : ReplyCodeOf(fullResult_.front());
  EnhancedCode e = ParseEnhancedCode(fullResult_.front());
  enh1_ = e.cls;
  enh2_ = e.subject;
  enh3_ = e.detail;
  return resultCode_;
}

bool TSmtpClient::Command2xx(const std::string& text) {
  SendCommand(text);
  return Is2xx(ReadReply());
}

bool TSmtpClient::OpenConnection() {
  sock_->CloseSocket();
  sock_->Bind(IPInterface, "0");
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
  if (!OpenConnection()) return false;
  if (ReadReply() != 220) return false;
  if (!SendEhlo()) {
    esmtp_ = false;
    if (!SendHelo()) return false;
  }
  // A HELO-only server gets no TLS upgrade, no AUTH and no SIZE.
  if (!esmtp_) return true;
  FillCapabilities();
  if (!FullSSL && AutoTLS && !FindCap("STARTTLS").empty()) {
    if (!StartTLS()) return false;
    // RFC 3207: the capabilities learnt before TLS are forgotten.
    SendEhlo();
    FillCapabilities();
  }
  if (!UserName.empty() || !Password.empty()) Authenticate();
  std::string size = FindCap("SIZE");
  if (!size.empty()) {
    esmtpSize_ = true;
    maxSize_ = SizeLimit(size);
  }
  return true;
}

// The mechanisms are tried in a fixed preference, each only while none has
// succeeded; a refusal is left for the next command to surface.
void TSmtpClient::Authenticate() {
  std::string s = FindCap("AUTH ");
  if (s.empty()) s = FindCap("AUTH=");
  if (s.empty()) return;
  s = ascii::Upper(s);
  if (s.find("PLAIN") != std::string::npos && !authDone_) authDone_ = AuthenticatePlain();
  if (s.find("LOGIN") != std::string::npos && !authDone_) authDone_ = AuthenticateLogin();
  if (s.find("CRAM-MD5") != std::string::npos && !authDone_) authDone_ = AuthenticateCramMd5();
}

bool TSmtpClient::AuthenticatePlain() {
  // RFC 4616: authorisation identity (empty), NUL, user, NUL, password.
  std::string token(1, '\0');
  token += ToWire(UserName);
  token += '\0';
  token += ToWire(Password);
  SendLine("AUTH PLAIN " + mime::Base64Encode(token));
  return ReadReply() == 235;
}

bool TSmtpClient::AuthenticateLogin() {
  SendCommand("AUTH LOGIN");
  if (ReadReply() != 334) return false;
  SendLine(mime::Base64Encode(ToWire(UserName)));
  if (ReadReply() != 334) return false;
  SendLine(mime::Base64Encode(ToWire(Password)));
  return ReadReply() == 235;
}

bool TSmtpClient::AuthenticateCramMd5() {
  SendCommand("AUTH CRAM-MD5");
  if (ReadReply() != 334) return false;
  // RFC 2195: HMAC-MD5 of the challenge keyed with the password.
  std::string challenge =
      mime::Base64Decode(resultString_.size() > 4 ? resultString_.substr(4) : "");
  std::string digest = mime::HmacMd5(challenge, ToWire(Password));
  SendLine(mime::Base64Encode(ToWire(UserName) + " " + mime::HexOf(digest)));
  return ReadReply() == 235;
}

bool TSmtpClient::StartTLS() {
  if (FindCap("STARTTLS").empty()) return false;
  SendCommand("STARTTLS");
  if (ReadReply() == 220 && sock_->LastError() == 0) {
    sock_->SSLDoConnect();
    return sock_->LastError() == 0;
  }
  return false;
}

bool TSmtpClient::Logout() {
  SendCommand("QUIT");
  int code = ReadReply();
  sock_->CloseSocket();
  return code == 221;
}

bool TSmtpClient::Reset() {
  return Command2xx("RSET");
}

bool TSmtpClient::NoOp() {
  return Command2xx("NOOP");
}

bool TSmtpClient::MailFrom(const std::string& value, int32_t size) {
  std::string s = "MAIL FROM:<" + value + ">";
  if (esmtpSize_ && size > 0) s += " SIZE=" + std::to_string(size);
  if (!DeliveryStatusNotification.empty()) s += " RET=FULL";
  return Command2xx(s);
}

bool TSmtpClient::MailTo(const std::string& value) {
  std::string s = "RCPT TO:<" + value + ">";
  std::string keywords;
  for (const auto& k : kNotifyKeywords) {
    if (DeliveryStatusNotification.count(k.event)) {
      if (!keywords.empty()) keywords += ",";
      keywords += k.keyword;
    }
  }
  if (!keywords.empty()) s += " NOTIFY=" + keywords + " ORCPT=rfc822;" + value;
  return Command2xx(s);
}

bool TSmtpClient::MailData(const std::vector<std::string>& value) {
  SendCommand("DATA");
  if (ReadReply() != 354) return false;
  // The batches and the final dot leave in full segments; the final dot's
  // send is not held back for an acknowledgement.
  sock_->SetSendCoalescing(true);
  std::string batch;
  batch.reserve(kDataBatch * 2);
  for (const auto& line : value) {
    // RFC 5321 section 4.5.2: a leading dot is doubled.
    const bool stuff = !line.empty() && line[0] == '.';
    if (batch.size() + line.size() + (stuff ? 1 : 0) >= kDataBatch && !batch.empty()) {
      sock_->SendString(batch);
      batch.clear();
    }
    if (stuff) batch += '.';
    batch += line;
    batch += "\r\n";
  }
  if (!batch.empty()) sock_->SendString(batch);
  sock_->SendString(".\r\n");
  sock_->SetSendCoalescing(false);
  return Is2xx(ReadReply());
}

bool TSmtpClient::Etrn(const std::string& value) {
  SendCommand("ETRN " + value);
  int code = ReadReply();
  return code >= 250 && code <= 259;
}

bool TSmtpClient::Verify(const std::string& value) {
  SendCommand("VRFY " + value);
  int code = ReadReply();
  return code >= 250 && code <= 259;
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
