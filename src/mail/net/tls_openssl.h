#pragma once
#include <string>

#include "mail/net/customtls.h"
#include "mail/net/tls_ciphers.h"

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace kurno::net {

// Starts the TLS library once per process; false when it cannot start.
bool LoadTlsLibrary();

// TLS client channels over OpenSSL 3. The channel runs on the socket in
// non-blocking mode: every read, write and handshake step that must wait
// waits on the socket's readiness within the deadline of the operation in
// progress (RemainingMs), so no peer can hold it longer.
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
  // The protocol floor and ceiling of SSLType; false when refused.
  bool SetProtocolRange();
  // The client certificate, key, PKCS#12 and trusted CA settings; false at
  // the first one the library refuses.
  bool LoadKeys();
  bool LoadPkcs12(const std::string& bytes, const std::string& what);
  // The name or address the certificate must match; false when the check
  // cannot be set, so the connection never goes on without one.
  bool SetHostCheck();
  void FreeChannelObjects();
  // Takes the library's first queued error into LastError/LastErrorDesc and
  // empties the queue; true when there was none.
  bool CheckLibraryError();
  // A setting refused: `what` and the library's reason.
  bool SettingFailed(const std::string& what);
  // Waits for the socket as the library asked (read or write); false with
  // the error set when the wait ran out or was interrupted.
  bool WaitForChannel(int sslError);
  // After a failed handshake: the reason, with a rejected certificate named
  // as such.
  void DescribeHandshakeFailure(int sslError);
  bool Handshake();
  template <class Io>
  int Transfer(Io io);

  SSL_CTX* Fctx = nullptr;
  SSL* FSsl = nullptr;
  // The socket's blocking mode before the channel made it non-blocking.
  bool restoreBlocking_ = false;
};

}  // namespace kurno::net
