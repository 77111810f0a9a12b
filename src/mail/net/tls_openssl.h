#pragma once
#include <string>

#include "mail/net/customtls.h"

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace kurno::net {

// Starts the TLS library once per process; false when it cannot start.
bool LoadTlsLibrary();

// TLS client channels over OpenSSL 3.
class TTlsOpenSSL : public TCustomTls {
 public:
  explicit TTlsOpenSSL(TTcpSocket* socket);
  ~TTlsOpenSSL() override;

  std::string LibVersion() override;
  std::string LibName() override { return "tls_openssl"; }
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

 private:
  bool PrepareContext();
  void FreeChannelObjects();
  // Takes the library's first queued error into LastError/LastErrorDesc and
  // empties the queue; true when there was none.
  bool CheckLibraryError();
  // After a failed handshake: the reason, with a rejected certificate named
  // as such.
  void DescribeHandshakeFailure();
  bool Handshake();
  template <class Io>
  int Transfer(Io io);

  SSL_CTX* Fctx = nullptr;
  SSL* FSsl = nullptr;
};

}  // namespace kurno::net
