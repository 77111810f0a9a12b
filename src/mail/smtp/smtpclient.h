#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "mail/net/netclient.h"
#include "mail/net/tcpsocket.h"

// The client side of one SMTP dialogue (RFC 5321) with the extensions the
// mail component uses: EHLO capabilities, STARTTLS (RFC 3207), AUTH PLAIN,
// LOGIN and CRAM-MD5 (RFC 4954, 4616, 2195), SIZE (RFC 1870), DSN
// parameters (RFC 3461) and enhanced status codes (RFC 2034, 3463).
// Nothing here throws: every operation answers true or false and leaves the
// last reply in ResultCode, ResultString and FullResult.
namespace kurno::smtp {

enum TDeliveryStatusNotificationEvents { dsnSucecess, dsnFailure, dsnDelay };
using TDeliveryStatusNotification = std::set<TDeliveryStatusNotificationEvents>;

class TSmtpClient : public net::TNetClient {
 public:
  TSmtpClient();
  ~TSmtpClient() override;

  net::TTcpSocket& Sock() { return *sock_; }

  std::string SystemName;  // sent with EHLO and HELO
  bool AutoTLS = false;    // STARTTLS when the server offers it
  bool FullSSL = false;    // TLS right after connecting (implicit TLS)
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

  bool Login();
  bool Logout();
  bool Reset();
  bool NoOp();
  bool MailFrom(const std::string& value, int32_t size);
  bool MailTo(const std::string& value);
  // The lines are the message's bytes as composed; they go out unchanged
  // apart from dot-stuffing.
  bool MailData(const std::vector<std::string>& value);
  bool Etrn(const std::string& value);
  bool Verify(const std::string& value);
  bool StartTLS();
  std::string FindCap(const std::string& value) const;
  std::string EnhCodeString() const;
  int ReadReply();

 private:
  bool OpenConnection();
  bool SendEhlo();
  bool SendHelo();
  void FillCapabilities();
  void Authenticate();
  bool AuthenticatePlain();
  bool AuthenticateLogin();
  bool AuthenticateCramMd5();
  void SendCommand(const std::string& text);
  void SendLine(const std::string& bytes);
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
};

}  // namespace kurno::smtp
