#pragma once
#include <functional>
#include <memory>
#include <string>

#include "mail/net/basesocket.h"
#include "mail/net/customtls.h"

namespace kurno::net {

// The TCP stream socket of the mail path, with its exchangeable TLS plug-in.
// Once the plug-in's channel is up, sends, receives and the waiting-data
// count go through it.
class TTcpSocket : public TBaseSocket {
 public:
  TTcpSocket();                                    // with DefaultTlsPlugin
  explicit TTcpSocket(const TlsPluginClass& tls);  // CreateWithSSL
  ~TTcpSocket() override;

  std::function<void(TTcpSocket* sender)> OnAfterConnect;

  TCustomTls& SSL() { return *ssl_; }

  void Connect(const std::string& ip, const std::string& port) override;
  void CloseSocket() override;
  // Ends the TLS channel too before the handle goes: a channel left behind
  // would later write to whatever the handle's number then belongs to.
  void AbortSocket() override;
  int WaitingData() override;
  std::string GetErrorDescEx() override;
  os::SockType GetSocketType() override { return os::SockType::Stream; }

  // Client handshake on the connected handle; 10091 when it fails, 10060
  // when its wait ran out, 10053 when it was interrupted.
  void SSLDoConnect();
  void SSLDoShutdown();

  // The host text of the last Connect: the TLS plug-in's default name for
  // SNI and for checking the certificate.
  const std::string& ConnectedHost() const { return connectedHost_; }

 protected:
  int ChannelSend(const char* data, int length) override;
  int ChannelRecv(char* data, int length) override;

 private:
  // The transport's code for the plug-in's last failure.
  int ChannelError() const;

  std::unique_ptr<TCustomTls> ssl_;
  std::string connectedHost_;
};

}  // namespace kurno::net
