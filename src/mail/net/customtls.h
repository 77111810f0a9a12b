#pragma once
#include <functional>
#include <memory>
#include <string>

// The TLS plug-in interface of the TCP transport. The default answers every
// channel operation with failure; TTlsOpenSSL is the working one.
namespace kurno::net {

class TTcpSocket;

enum TSSLType { LT_all, LT_SSLv2, LT_SSLv3, LT_TLSv1, LT_TLSv1_1, LT_TLSv1_2, LT_SSHv2 };

// What LastError holds, so that numbers of different origins are never
// mistaken for each other.
enum class TTlsErrorKind {
  None,
  Unavailable,  // no TLS library, or a protocol it cannot speak (-1)
  Setting,      // a setting was refused: a file, a key, a version (-1, or the library's code)
  Library,      // the library's error queue code (ERR_get_error)
  Channel,      // the library's answer to a read, write or handshake (SSL_get_error)
  Verify,       // the certificate check's code (X509_V_ERR_*)
  HostCheck,    // the name or address check could not be set up (-1)
  Timeout,      // a wait ran out (-1)
  Cancelled,    // the socket was interrupted (-1)
};

class TCustomTls {
 public:
  explicit TCustomTls(TTcpSocket* socket);
  virtual ~TCustomTls() = default;
  TCustomTls(const TCustomTls&) = delete;
  TCustomTls& operator=(const TCustomTls&) = delete;

  // Asked after the library found the peer's certificate valid; no hook
  // accepts it.
  std::function<bool(TCustomTls* sender)> OnVerifyCert;

  // LT_all negotiates TLS 1.2 or newer; LT_TLSv1_2 only 1.2. The older
  // versions are refused unless AllowLegacyProtocols is on.
  TSSLType SSLType = LT_all;
  // The explicit, documented opt-in for SSLType LT_SSLv3, LT_TLSv1 or
  // LT_TLSv1_1 (an old server that cannot be upgraded). It also lowers the
  // library's security level so that those versions can work at all.
  bool AllowLegacyProtocols = false;
  // The password of an encrypted private key or PKCS#12 file.
  std::string KeyPassword;
  // The TLS 1.2 cipher list (TLS 1.3 suites are all forward-secret).
  std::string Ciphers;
  // A client certificate, when the server asks for one: a chain or PEM or
  // DER file, or DER bytes; its key likewise; or a PKCS#12 file or bytes.
  std::string CertificateFile;
  std::string PrivateKeyFile;
  std::string Certificate;
  std::string PrivateKey;
  std::string PFX;
  std::string PFXfile;
  std::string CertCAFile;  // trusted certificates (PEM) beside the system's store
  // The server's certificate and host name are checked unless this is
  // turned off (for a server with a self-signed certificate).
  bool VerifyCert = true;
  // The name sent as SNI and checked against the certificate; when empty,
  // the host name the socket connected to.
  std::string SNIHost;

  bool SSLEnabled() const { return sslEnabled_; }
  int LastError() const { return lastError_; }
  TTlsErrorKind LastErrorKind() const { return lastErrorKind_; }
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
  void SetError(TTlsErrorKind kind, int code, std::string desc);
  void ClearError();

  TTcpSocket* socket_;
  bool sslEnabled_ = false;
  int lastError_ = 0;
  TTlsErrorKind lastErrorKind_ = TTlsErrorKind::None;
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
