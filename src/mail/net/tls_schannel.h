#pragma once
#include <memory>
#include <string>

#include "mail/net/customtls.h"

namespace kurno::net {

// Whether the system's TLS package (SChannel) answers; checked once.
bool SChannelAvailable();

// TLS client channels over SChannel, the TLS of Windows itself. The same
// settings as TTlsOpenSSL where they apply: TLS 1.2 as the floor (older
// versions only with AllowLegacyProtocols), the server's certificate chain
// and name checked by the program itself (never by the package's automatic
// check), CertCAFile trusted beside the system's roots, SNI, a client
// certificate from PKCS#12. Settings SChannel cannot honour are refused
// with an error, never ignored: a cipher list other than the default, and a
// client certificate or key given as PEM or DER.
//
// The channel runs on the socket in non-blocking mode: every wait of the
// handshake, a read or a write is bounded by the deadline of the operation
// in progress (RemainingMs). Records are decrypted as they arrive, so that
// WaitingData counts every byte already received.
class TTlsSChannel : public TCustomTls {
 public:
  explicit TTlsSChannel(TTcpSocket* socket);
  ~TTlsSChannel() override;

  std::string LibVersion() override;
  std::string LibName() override { return "tls_schannel"; }
  bool Connect() override;
  bool Accept() override;
  bool Shutdown() override;
  bool BiShutdown() override;
  int SendBuffer(const void* buffer, int len) override;
  int RecvBuffer(void* buffer, int len) override;
  int WaitingData() override;
  std::string GetSSLVersion() override;
  std::string GetPeerSubject() override;
  std::string GetPeerIssuer() override;
  std::string GetPeerName() override;
  std::string GetCipherName() override;
  int GetCipherBits() override;
  int GetCipherAlgBits() override;
  int GetVerifyCert() override;

  struct Channel;

 private:
  void FreeChannelObjects();
  // Sends close_notify when a channel is up (best effort).
  void SendCloseNotify();

  std::unique_ptr<Channel> ch_;
};

}  // namespace kurno::net
