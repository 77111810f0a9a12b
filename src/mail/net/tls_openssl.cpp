#include "mail/net/tls_openssl.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <mutex>

#include "mail/net/iptext.h"
#include "mail/net/tcpsocket.h"

namespace kurno::net {
namespace {

std::string NameLine(X509_NAME* name) {
  if (!name) return {};
  char buf[512] = {};
  X509_NAME_oneline(name, buf, sizeof buf);
  return buf;
}

struct ProtocolRange {
  TSSLType type;
  int min;
  int max;
};

// The single-version choices, as version limits of the flexible method.
constexpr ProtocolRange kRanges[] = {
    {LT_SSLv3, SSL3_VERSION, SSL3_VERSION},
    {LT_TLSv1, TLS1_VERSION, TLS1_VERSION},
    {LT_TLSv1_1, TLS1_1_VERSION, TLS1_1_VERSION},
    {LT_TLSv1_2, TLS1_2_VERSION, TLS1_2_VERSION},
};

}  // namespace

bool LoadTlsLibrary() {
  static std::once_flag once;
  static bool loaded = false;
  std::call_once(once, [] {
    os::IgnoreBrokenPipe();
    loaded = OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS,
                              nullptr) == 1;
  });
  return loaded;
}

TTlsOpenSSL::TTlsOpenSSL(TTcpSocket* socket) : TCustomTls(socket) {
  Ciphers = "DEFAULT";
}

TTlsOpenSSL::~TTlsOpenSSL() {
  FreeChannelObjects();
}

std::string TTlsOpenSSL::LibVersion() {
  return OpenSSL_version(OPENSSL_VERSION);
}

void TTlsOpenSSL::FreeChannelObjects() {
  if (FSsl) SSL_free(FSsl);
  FSsl = nullptr;
  if (Fctx) {
    SSL_CTX_free(Fctx);
    ERR_clear_error();
  }
  Fctx = nullptr;
  sslEnabled_ = false;
}

bool TTlsOpenSSL::CheckLibraryError() {
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  lastError_ = static_cast<int>(code);
  if (code != 0) {
    char buf[256] = {};
    ERR_error_string_n(code, buf, sizeof buf);
    lastErrorDesc_ = buf;
  }
  return code == 0;
}

bool TTlsOpenSSL::PrepareContext() {
  FreeChannelObjects();
  lastError_ = 0;
  lastErrorDesc_.clear();
  if (!LoadTlsLibrary() || SSLType == LT_SSLv2 || SSLType == LT_SSHv2) {
    if (SSLType != LT_SSHv2) lastErrorDesc_ = "TLS library unavailable or protocol not supported";
    lastError_ = -1;
    return false;
  }
  Fctx = SSL_CTX_new(TLS_client_method());
  bool ok = Fctx != nullptr;
  for (const auto& r : kRanges) {
    if (ok && r.type == SSLType) {
      ok = SSL_CTX_set_min_proto_version(Fctx, r.min) == 1 &&
           SSL_CTX_set_max_proto_version(Fctx, r.max) == 1;
    }
  }
  if (ok && !Ciphers.empty()) ok = SSL_CTX_set_cipher_list(Fctx, Ciphers.c_str()) == 1;
  if (ok && VerifyCert) {
    SSL_CTX_set_verify(Fctx, SSL_VERIFY_PEER, nullptr);
    ok = SSL_CTX_set_default_verify_paths(Fctx) == 1;
    if (ok && !CertCAFile.empty()) {
      ok = SSL_CTX_load_verify_locations(Fctx, CertCAFile.c_str(), nullptr) == 1;
    }
  } else if (ok) {
    SSL_CTX_set_verify(Fctx, SSL_VERIFY_NONE, nullptr);
  }
  if (ok) FSsl = SSL_new(Fctx);
  if (!ok || !FSsl) {
    CheckLibraryError();
    if (lastError_ == 0) lastError_ = -1;
    FreeChannelObjects();
    return false;
  }
  return true;
}

void TTlsOpenSSL::DescribeHandshakeFailure() {
  long verify = FSsl ? SSL_get_verify_result(FSsl) : X509_V_OK;
  CheckLibraryError();
  if (VerifyCert && verify != X509_V_OK) {
    lastErrorDesc_ =
        std::string("Certificate verification failed: ") + X509_verify_cert_error_string(verify);
    if (lastError_ == 0) lastError_ = static_cast<int>(verify);
  }
}

bool TTlsOpenSSL::Handshake() {
  const int timeout = socket_->ConnectionTimeout;
  if (timeout <= 0) return SSL_connect(FSsl) >= 1;
  const bool wasNonBlocking = socket_->NonBlockMode();
  socket_->SetNonBlockMode(true);
  int err;
  while (true) {
    int r = SSL_connect(FSsl);
    err = SSL_get_error(FSsl, r);
    if (err == SSL_ERROR_WANT_READ) {
      if (!socket_->CanRead(timeout)) break;
    } else if (err == SSL_ERROR_WANT_WRITE) {
      if (!socket_->CanWrite(timeout)) break;
    } else {
      break;
    }
  }
  socket_->SetNonBlockMode(wasNonBlocking);
  return err == SSL_ERROR_NONE;
}

bool TTlsOpenSSL::Connect() {
  if (socket_->Socket() == os::kInvalidHandle || !PrepareContext()) return false;
  if (SSL_set_fd(FSsl, static_cast<int>(socket_->Socket())) < 1) {
    CheckLibraryError();
    FreeChannelObjects();
    return false;
  }
  const std::string host = SNIHost.empty() ? socket_->ConnectedHost() : SNIHost;
  const bool literal = IsIP4(host) || IsIP6(host);
  // SNI carries names only (RFC 6066); an address literal is checked
  // against the certificate's IP entries instead.
  if (!host.empty() && !literal) SSL_set_tlsext_host_name(FSsl, host.c_str());
  if (VerifyCert && !host.empty()) {
    if (literal)
      X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(FSsl), host.c_str());
    else
      SSL_set1_host(FSsl, host.c_str());
  }
  if (!Handshake()) {
    DescribeHandshakeFailure();
    return false;
  }
  if (VerifyCert) {
    long verify = SSL_get_verify_result(FSsl);
    if (verify != X509_V_OK) {
      lastError_ = static_cast<int>(verify);
      lastErrorDesc_ =
          std::string("Certificate verification failed: ") + X509_verify_cert_error_string(verify);
      return false;
    }
    if (OnVerifyCert && !OnVerifyCert(this)) {
      lastError_ = -1;
      lastErrorDesc_ = "Certificate rejected by the verification hook";
      return false;
    }
  }
  sslEnabled_ = true;
  return true;
}

bool TTlsOpenSSL::Accept() {
  lastError_ = -1;
  lastErrorDesc_ = "TLS server role is not available";
  return false;
}

bool TTlsOpenSSL::Shutdown() {
  if (FSsl) SSL_shutdown(FSsl);
  FreeChannelObjects();
  return true;
}

bool TTlsOpenSSL::BiShutdown() {
  if (FSsl && SSL_shutdown(FSsl) == 0) {
    os::ShutdownSend(socket_->Socket());
    SSL_shutdown(FSsl);
  }
  FreeChannelObjects();
  return true;
}

// One SSL_write or SSL_read, repeated while the library asks to wait for
// the socket; the peer's close-notify reads as 0 bytes without error.
template <class Io>
int TTlsOpenSSL::Transfer(Io io) {
  lastError_ = 0;
  lastErrorDesc_.clear();
  if (!FSsl) return NotCompiled(), -1;
  int r, err;
  do {
    r = io();
    err = SSL_get_error(FSsl, r);
  } while (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE);
  if (err == SSL_ERROR_NONE) return r;
  if (err == SSL_ERROR_ZERO_RETURN) return 0;
  CheckLibraryError();
  lastError_ = err;
  return r;
}

int TTlsOpenSSL::SendBuffer(const void* buffer, int len) {
  return Transfer([&] { return SSL_write(FSsl, buffer, len); });
}

int TTlsOpenSSL::RecvBuffer(void* buffer, int len) {
  return Transfer([&] { return SSL_read(FSsl, buffer, len); });
}

int TTlsOpenSSL::WaitingData() {
  return FSsl ? SSL_pending(FSsl) : 0;
}

std::string TTlsOpenSSL::GetSSLVersion() {
  return FSsl ? SSL_get_version(FSsl) : "";
}

std::string TTlsOpenSSL::GetPeerSubject() {
  if (!FSsl) return {};
  X509* cert = SSL_get1_peer_certificate(FSsl);
  std::string s = cert ? NameLine(X509_get_subject_name(cert)) : "";
  X509_free(cert);
  return s;
}

std::string TTlsOpenSSL::GetPeerIssuer() {
  if (!FSsl) return {};
  X509* cert = SSL_get1_peer_certificate(FSsl);
  std::string s = cert ? NameLine(X509_get_issuer_name(cert)) : "";
  X509_free(cert);
  return s;
}

std::string TTlsOpenSSL::GetPeerName() {
  if (!FSsl) return {};
  X509* cert = SSL_get1_peer_certificate(FSsl);
  std::string s;
  if (cert) {
    char buf[256] = {};
    if (X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, buf, sizeof buf) >
        0) {
      s = buf;
    }
    X509_free(cert);
  }
  return s;
}

std::string TTlsOpenSSL::GetCipherName() {
  return FSsl ? SSL_CIPHER_get_name(SSL_get_current_cipher(FSsl)) : "";
}

int TTlsOpenSSL::GetCipherBits() {
  return FSsl ? SSL_CIPHER_get_bits(SSL_get_current_cipher(FSsl), nullptr) : 0;
}

int TTlsOpenSSL::GetCipherAlgBits() {
  int alg = 0;
  if (FSsl) SSL_CIPHER_get_bits(SSL_get_current_cipher(FSsl), &alg);
  return alg;
}

int TTlsOpenSSL::GetVerifyCert() {
  return FSsl ? static_cast<int>(SSL_get_verify_result(FSsl)) : 1;
}

}  // namespace kurno::net
