#pragma once
#include <functional>
#include <memory>
#include <string>

// The TLS plug-in interface of the TCP transport. The default answers every
// channel operation with failure; TTlsOpenSSL is the working one.
namespace kurno::net {

class TTcpSocket;

enum TSSLType { LT_all, LT_SSLv2, LT_SSLv3, LT_TLSv1, LT_TLSv1_1, LT_TLSv1_2, LT_SSHv2 };

class TCustomTls {
 public:
  explicit TCustomTls(TTcpSocket* socket);
  virtual ~TCustomTls() = default;
  TCustomTls(const TCustomTls&) = delete;
  TCustomTls& operator=(const TCustomTls&) = delete;

  // Asked after the library found the peer's certificate valid; no hook
  // accepts it.
  std::function<bool(TCustomTls* sender)> OnVerifyCert;

  TSSLType SSLType = LT_all;
  std::string KeyPassword;
  std::string Ciphers;
  std::string CertificateFile;
  std::string PrivateKeyFile;
  std::string Certificate;
  std::string PrivateKey;
  std::string PFX;
  std::string PFXfile;
  std::string CertCA;
  std::string CertCAFile;  // trusted certificates (PEM) beside the system's store
  std::string TrustCertificate;
  std::string TrustCertificateFile;
  // The server's certificate and host name are checked unless this is
  // turned off (for a server with a self-signed certificate).
  bool VerifyCert = true;
  std::string Username;
  std::string Password;
  int CertComplianceLevel = -1;
  // The name sent as SNI and checked against the certificate; when empty,
  // the host name the socket connected to.
  std::string SNIHost;

  bool SSLEnabled() const { return sslEnabled_; }
  int LastError() const { return lastError_; }
  const std::string& LastErrorDesc() const { return lastErrorDesc_; }
  TTcpSocket* Socket() const { return socket_; }

  // Copies the settings, never the connection state.
  void Assign(const TCustomTls& source);

  virtual std::string LibVersion() { return {}; }
  virtual std::string LibName() { return "ssl_none"; }
  virtual bool Connect();
  virtual bool Accept();
  virtual bool Shutdown();
  virtual bool BiShutdown();
  virtual int SendBuffer(const void* buffer, int len);
  virtual int RecvBuffer(void* buffer, int len);
  virtual int WaitingData();
  virtual std::string GetSSLVersion() { return {}; }
  virtual std::string GetPeerSubject() { return {}; }
  virtual int GetPeerSerialNo() { return -1; }
  virtual std::string GetPeerIssuer() { return {}; }
  virtual std::string GetPeerName() { return {}; }
  virtual unsigned long GetPeerNameHash() { return 0; }
  virtual std::string GetPeerFingerprint() { return {}; }
  virtual std::string GetCertInfo() { return {}; }
  virtual std::string GetCipherName() { return {}; }
  virtual int GetCipherBits() { return 0; }
  virtual int GetCipherAlgBits() { return 0; }
  virtual int GetVerifyCert() { return 1; }

 protected:
  // The answer of a plug-in without TLS.
  bool NotCompiled();

  TTcpSocket* socket_;
  bool sslEnabled_ = false;
  int lastError_ = 0;
  std::string lastErrorDesc_;
};

class TTlsNone : public TCustomTls {
 public:
  using TCustomTls::TCustomTls;
  std::string LibVersion() override { return "Without SSL support"; }
  std::string LibName() override { return "tls_none"; }
};

// The "class" a socket makes its plug-in from.
using TlsPluginClass = std::function<std::unique_ptr<TCustomTls>(TTcpSocket*)>;

template <class T>
TlsPluginClass TlsPluginOf() {
  return [](TTcpSocket* s) { return std::make_unique<T>(s); };
}

// The plug-in every new socket gets: TTlsOpenSSL once the TLS library has
// started, TTlsNone when it cannot.
TlsPluginClass DefaultTlsPlugin();
void SetDefaultTlsPlugin(TlsPluginClass plugin);

}  // namespace kurno::net
