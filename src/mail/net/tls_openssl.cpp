/*
 * A TLS client channel over OpenSSL, bound to a connected TTcpSocket. Connect first builds a fresh
 * context and SSL object through PrepareContext: the version range, the ciphers, the verify mode,
 * the key-password callback and the keys. It then binds the object to the socket's handle, sets
 * SNI and the host check, and switches the socket to non-blocking. Handshake and Transfer then
 * loop on the library's want-read/want-write answers, each waiting on the socket within the
 * deadline of the operation in progress. Every failure is recorded by SetError with a kind, and it
 * tears down through FreeChannelObjects, which also restores the blocking mode. The
 * peer-information getters read the live SSL object and give an empty text or a number when there
 * is none.
 */
#include "mail/net/tls_openssl.h"

#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "mail/net/iptext.h"
#include "mail/net/sockerrors.h"
#include "mail/net/tcpsocket.h"

namespace kurno::net {
namespace {

std::string NameLine(X509_NAME* name) {
  if (!name) return {};
  char buf[512] = {};
  // A name longer than the 512-byte buffer is cut to fit.
  X509_NAME_oneline(name, buf, sizeof buf);
  return buf;
}

struct ProtocolRange {
  TSSLType type;
  int min;
  // 0 leaves the ceiling open, so LT_all runs from TLS 1.2 up to the newest version.
  int max;  // 0: the newest the library has
  // A legacy row is refused unless AllowLegacyProtocols is set, and it lowers the security level.
  bool legacy;
};

// The program's own floor is TLS 1.2, whatever the system's library
// configuration says: a build on another system must not accept less.
constexpr ProtocolRange kRanges[] = {
    {LT_all, TLS1_2_VERSION, 0, false},
    {LT_TLSv1_2, TLS1_2_VERSION, TLS1_2_VERSION, false},
    {LT_SSLv3, SSL3_VERSION, SSL3_VERSION, true},
    {LT_TLSv1, TLS1_VERSION, TLS1_VERSION, true},
    {LT_TLSv1_1, TLS1_1_VERSION, TLS1_1_VERSION, true},
};

// The library's text for its first queued error, and the queue emptied.
std::string QueueText(unsigned long* code = nullptr) {
  unsigned long c = ERR_get_error();
  // Only the first code is kept; the rest of the queue is dropped, so that a later check does not
  // read a stale error.
  ERR_clear_error();
  if (code) *code = c;
  if (c == 0) return {};
  char buf[256] = {};
  ERR_error_string_n(c, buf, sizeof buf);
  return buf;
}

std::string ChannelErrorText(int err) {
  switch (err) {
    case SSL_ERROR_SYSCALL:
      return "TLS channel failed: the connection was closed or broken";
    case SSL_ERROR_SSL:
      return "TLS protocol error";
    default:
      return "TLS channel failed (" + std::to_string(err) + ")";
  }
}

// Writes KeyPassword for the library when it opens an encrypted key.
int PasswordCallback(char* buf, int size, int, void* userdata) {
  // userdata is the plug-in itself, as PrepareContext registers it.
  const auto* tls = static_cast<const TTlsOpenSSL*>(userdata);
  if (!tls || size <= 0) return 0;
  // One byte is kept for the terminator. With size 8 and a 12-character password, n = min(12, 7) =
  // 7. An empty password gives 0.
  const int n = static_cast<int>(std::min<size_t>(tls->KeyPassword.size(), size - 1));
  std::memcpy(buf, tls->KeyPassword.data(), static_cast<size_t>(n));
  buf[n] = '\0';
  return n;
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  // The bytes are appended to out; the result is false only when the file cannot be opened.
  BIO* bio = BIO_new_file(path.c_str(), "rb");
  if (!bio) return false;
  char buf[4096];
  int n;
  while ((n = BIO_read(bio, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  BIO_free(bio);
  return true;
}

}  // namespace

bool LoadTlsLibrary() {
  static std::once_flag once;
  static bool loaded = false;
  // With call_once, concurrent first calls start the library once; later calls return the first
  // result.
  std::call_once(once, [] {
    // OpenSSL writes to the socket with write(), which can raise SIGPIPE:
    // see os::IgnoreBrokenPipe for why and what it changes process-wide.
    os::IgnoreBrokenPipe();
    loaded = OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS,
                              nullptr) == 1;
  });
  return loaded;
}

TTlsOpenSSL::TTlsOpenSSL(TTcpSocket* socket) : TCustomTls(socket) {
  Ciphers = kForwardSecretCiphers;
}

TTlsOpenSSL::~TTlsOpenSSL() {
  FreeChannelObjects();
}

std::string TTlsOpenSSL::LibVersion() {
  return OpenSSL_version(OPENSSL_VERSION);
}

void TTlsOpenSSL::FreeChannelObjects() {
  // The SSL object goes before the context it was made from.
  if (FSsl) SSL_free(FSsl);
  FSsl = nullptr;
  if (Fctx) {
    SSL_CTX_free(Fctx);
    // The free may queue errors; they are cleared so that they never read as the next operation's
    // failure.
    ERR_clear_error();
  }
  Fctx = nullptr;
  // The blocking mode is restored only when Connect changed it, and only while the handle still
  // exists.
  if (restoreBlocking_ && socket_->Socket() != os::kInvalidHandle) socket_->SetNonBlockMode(false);
  restoreBlocking_ = false;
  // Every teardown leaves the plug-in disabled, so the socket falls back to its plain channel.
  sslEnabled_ = false;
}

bool TTlsOpenSSL::CheckLibraryError() {
  unsigned long code = 0;
  // code 0 means an empty queue, and then nothing is recorded.
  std::string text = QueueText(&code);
  if (code == 0) return true;
  SetError(TTlsErrorKind::Library, static_cast<int>(code), text);
  return false;
}

bool TTlsOpenSSL::SettingFailed(const std::string& what) {
  unsigned long code = 0;
  std::string reason = QueueText(&code);
  // With an empty queue the code is -1 and the text is `what` alone; otherwise the text is `what`,
  // ": " and the library's reason.
  SetError(TTlsErrorKind::Setting, code != 0 ? static_cast<int>(code) : -1,
           reason.empty() ? what : what + ": " + reason);
  return false;
}

bool TTlsOpenSSL::SetProtocolRange() {
  for (const auto& r : kRanges) {
    // A type with no row (any not listed) falls through to Unavailable.
    if (r.type != SSLType) continue;
    if (r.legacy && !AllowLegacyProtocols) {
      SetError(TTlsErrorKind::Setting, -1,
               "TLS versions older than 1.2 are refused (AllowLegacyProtocols is off)");
      return false;
    }
    // The old versions sign their handshake with SHA-1 and MD5, which the
    // library's default security level forbids.
    if (r.legacy) SSL_CTX_set_security_level(Fctx, 0);
    if (SSL_CTX_set_min_proto_version(Fctx, r.min) != 1 ||
        SSL_CTX_set_max_proto_version(Fctx, r.max) != 1) {
      return SettingFailed("The TLS version range cannot be set");
    }
    return true;
  }
  SetError(TTlsErrorKind::Unavailable, -1, "TLS library unavailable or protocol not supported");
  return false;
}

bool TTlsOpenSSL::LoadPkcs12(const std::string& bytes, const std::string& what) {
  // The memory BIO reads the bytes in place, and it is freed as soon as the PKCS#12 structure is
  // parsed.
  BIO* bio = BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size()));
  PKCS12* p12 = bio ? d2i_PKCS12_bio(bio, nullptr) : nullptr;
  BIO_free(bio);
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* chain = nullptr;
  // The steps short-circuit: the certificate and the key must both be present and accepted, or
  // nothing more is tried.
  bool ok = p12 && PKCS12_parse(p12, KeyPassword.c_str(), &key, &cert, &chain) == 1 && cert &&
            key && SSL_CTX_use_certificate(Fctx, cert) == 1 &&
            SSL_CTX_use_PrivateKey(Fctx, key) == 1;
  for (int i = 0; ok && chain && i < sk_X509_num(chain); ++i) {
    // add1: the context takes its own reference, ours goes with the stack.
    ok = SSL_CTX_add1_chain_cert(Fctx, sk_X509_value(chain, i)) == 1;
  }
  // Each free takes a null, so this cleanup runs for every partial outcome.
  PKCS12_free(p12);
  EVP_PKEY_free(key);
  X509_free(cert);
  sk_X509_pop_free(chain, X509_free);
  if (!ok)
    return SettingFailed("The PKCS#12 " + what + " cannot be loaded (or its password is wrong)");
  return true;
}

bool TTlsOpenSSL::LoadKeys() {
  if (!CertificateFile.empty()) {
    const char* f = CertificateFile.c_str();
    // The file is tried as a PEM chain, then as a single PEM certificate, then as DER. The queue
    // is cleared between tries, so the reason reported comes from the last try.
    bool ok = SSL_CTX_use_certificate_chain_file(Fctx, f) == 1;
    if (!ok) ERR_clear_error(), ok = SSL_CTX_use_certificate_file(Fctx, f, SSL_FILETYPE_PEM) == 1;
    if (!ok) ERR_clear_error(), ok = SSL_CTX_use_certificate_file(Fctx, f, SSL_FILETYPE_ASN1) == 1;
    if (!ok) return SettingFailed("The certificate file " + CertificateFile + " cannot be loaded");
  }
  if (!Certificate.empty() &&
      SSL_CTX_use_certificate_ASN1(Fctx, static_cast<int>(Certificate.size()),
                                   reinterpret_cast<const unsigned char*>(Certificate.data())) !=
          1) {
    return SettingFailed("The certificate (DER) cannot be loaded");
  }
  if (!PrivateKeyFile.empty()) {
    const char* f = PrivateKeyFile.c_str();
    bool ok = SSL_CTX_use_PrivateKey_file(Fctx, f, SSL_FILETYPE_PEM) == 1;
    if (!ok) ERR_clear_error(), ok = SSL_CTX_use_PrivateKey_file(Fctx, f, SSL_FILETYPE_ASN1) == 1;
    if (!ok) {
      return SettingFailed("The private key file " + PrivateKeyFile +
                           " cannot be loaded (or its password is wrong)");
    }
  }
  if (!PrivateKey.empty()) {
    const auto* p = reinterpret_cast<const unsigned char*>(PrivateKey.data());
    // d2i_AutoPrivateKey finds the key type from the DER itself.
    EVP_PKEY* key = d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(PrivateKey.size()));
    const bool ok = key && SSL_CTX_use_PrivateKey(Fctx, key) == 1;
    EVP_PKEY_free(key);
    if (!ok) return SettingFailed("The private key (DER) cannot be loaded");
  }
  // These CAs are trusted in addition to the system paths, which are loaded only when VerifyCert
  // is set.
  if (!CertCAFile.empty() &&
      SSL_CTX_load_verify_locations(Fctx, CertCAFile.c_str(), nullptr) != 1) {
    return SettingFailed("The CA file " + CertCAFile + " cannot be loaded");
  }
  if (!PFXfile.empty()) {
    std::string bytes;
    if (!ReadWholeFile(PFXfile, bytes))
      return SettingFailed("The PKCS#12 file " + PFXfile + " cannot be read");
    if (!LoadPkcs12(bytes, "file " + PFXfile)) return false;
  }
  if (!PFX.empty() && !LoadPkcs12(PFX, "data")) return false;
  // A PKCS#12 source counts as both a certificate and a key. CertificateFile alone gives hasCert
  // true and hasKey false, which is refused.
  const bool hasCert =
      !CertificateFile.empty() || !Certificate.empty() || !PFXfile.empty() || !PFX.empty();
  const bool hasKey =
      !PrivateKeyFile.empty() || !PrivateKey.empty() || !PFXfile.empty() || !PFX.empty();
  if (hasCert != hasKey) {
    SetError(TTlsErrorKind::Setting, -1,
             hasCert ? "A client certificate is set without its private key"
                     : "A private key is set without its certificate");
    return false;
  }
  // The check compares the key now in the context with its certificate, so a mixed pair from two
  // sources is caught here.
  if (hasCert && SSL_CTX_check_private_key(Fctx) != 1) {
    return SettingFailed("The private key does not match the certificate");
  }
  return true;
}

bool TTlsOpenSSL::PrepareContext() {
  // Each Connect starts from new objects; any earlier channel is released first.
  FreeChannelObjects();
  ClearError();
  // LT_SSLv2 and LT_SSHv2 have no protocol in this plug-in.
  if (!LoadTlsLibrary() || SSLType == LT_SSLv2 || SSLType == LT_SSHv2) {
    SetError(TTlsErrorKind::Unavailable, -1,
             SSLType == LT_SSHv2 ? "" : "TLS library unavailable or protocol not supported");
    return false;
  }
  Fctx = SSL_CTX_new(TLS_client_method());
  if (!Fctx) {
    CheckLibraryError();
    return false;
  }
  bool ok = SetProtocolRange();
  // The versions before 1.2 have none of the default list's AEAD suites: an
  // opted-in old version gets the forward-secret CBC suites it can use.
  std::string ciphers = Ciphers;
  // With LT_TLSv1 and the default list, for example, the list sent to the library gets
  // ":ECDHE+AES:DHE+AES" added; a list the user set is passed unchanged.
  if (SSLType != LT_all && SSLType != LT_TLSv1_2 && Ciphers == kForwardSecretCiphers) {
    ciphers += ":ECDHE+AES:DHE+AES";
  }
  // An empty list keeps the library's defaults. The error names Ciphers as it was set, not the
  // extended list.
  if (ok && !ciphers.empty() && SSL_CTX_set_cipher_list(Fctx, ciphers.c_str()) != 1) {
    ok = SettingFailed("The cipher list \"" + Ciphers + "\" is refused");
  }
  if (ok) {
    // With SSL_VERIFY_PEER and no callback, a chain the library rejects fails the handshake
    // itself.
    SSL_CTX_set_verify(Fctx, VerifyCert ? SSL_VERIFY_PEER : SSL_VERIFY_NONE, nullptr);
    SSL_CTX_set_default_passwd_cb(Fctx, PasswordCallback);
    // This registration is what lets PasswordCallback read KeyPassword when an encrypted PEM key
    // is opened.
    SSL_CTX_set_default_passwd_cb_userdata(Fctx, this);
    if (VerifyCert && SSL_CTX_set_default_verify_paths(Fctx) != 1) {
      ok = SettingFailed("The system's trusted certificates cannot be loaded");
    }
  }
  if (ok) ok = LoadKeys();
  if (ok) {
    FSsl = SSL_new(Fctx);
    // The SSL object takes its settings from the finished context, so it is made last.
    if (!FSsl) ok = CheckLibraryError() && SettingFailed("The TLS channel cannot be made");
  }
  if (!ok) {
    // The rule kept here: every failure leaves a kind and a text.
    if (lastErrorKind_ == TTlsErrorKind::None)
      SetError(TTlsErrorKind::Library, -1, "TLS setup failed");
    FreeChannelObjects();
  }
  return ok;
}

bool TTlsOpenSSL::SetHostCheck() {
  const bool fromSocket = SNIHost.empty();
  // SNIHost, when set, replaces the host text of the socket's last Connect.
  const std::string host = fromSocket ? socket_->ConnectedHost() : SNIHost;
  const bool literal = LooksLikeAddress(host);
  // SNI carries names only (RFC 6066); an address is checked against the
  // certificate's IP entries instead.
  if (!host.empty() && !literal && SSL_set_tlsext_host_name(FSsl, host.c_str()) != 1) {
    SetError(TTlsErrorKind::HostCheck, -1, "The server name \"" + host + "\" cannot be sent");
    return false;
  }
  // Without verification only SNI is set; no name or address is enforced.
  if (!VerifyCert) return true;
  auto fail = [&](const std::string& what) {
    // The library's queue text is dropped, since `what` explains the failure.
    QueueText();
    SetError(TTlsErrorKind::HostCheck, -1, what);
    return false;
  };
  if (host.empty()) return fail("No host name to check the server's certificate against");
  // A name must be in the subjectAltName (a common name alone is not
  // accepted, as browsers and current libraries do), and a wildcard only as
  // a whole left-most label.
  SSL_set_hostflags(FSsl,
                    X509_CHECK_FLAG_NEVER_CHECK_SUBJECT | X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  if (literal) {
    // The resolver may read the text otherwise than it looks ("127.0.0.010"
    // is octal there): the address checked is the one connected to.
    const std::string ip = fromSocket ? socket_->GetRemoteSinIP() : host;
    if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(FSsl), ip.c_str()) != 1) {
      return fail("The address \"" + host + "\" cannot be checked against the certificate");
    }
  } else if (SSL_set1_host(FSsl, host.c_str()) != 1) {
    return fail("The name \"" + host + "\" cannot be checked against the certificate");
  }
  return true;
}

bool TTlsOpenSSL::WaitForChannel(int sslError) {
  // The time left comes from the deadline that BeginDeadline set for the operation in progress.
  const int left = socket_->RemainingMs();
  const bool ready =
      sslError == SSL_ERROR_WANT_WRITE ? socket_->CanWrite(left) : socket_->CanRead(left);
  if (ready) return true;
  // After a wait that did not end ready, the socket's error picks the kind: WSAECONNABORTED gives
  // Cancelled, any other code gives Channel, and none gives Timeout.
  const int code = socket_->LastError();
  if (code == WSAECONNABORTED) {
    SetError(TTlsErrorKind::Cancelled, -1, "TLS operation interrupted");
  } else if (code != 0) {
    SetError(TTlsErrorKind::Channel, sslError, GetErrorDesc(code));
  } else {
    SetError(TTlsErrorKind::Timeout, -1, "TLS operation timed out");
  }
  return false;
}

void TTlsOpenSSL::DescribeHandshakeFailure(int sslError) {
  // The verify result is read first: a rejected certificate is reported as such, ahead of whatever
  // the queue holds.
  const long verify = SSL_get_verify_result(FSsl);
  unsigned long code = 0;
  std::string text = QueueText(&code);
  if (VerifyCert && verify != X509_V_OK) {
    SetError(
        TTlsErrorKind::Verify, static_cast<int>(verify),
        std::string("Certificate verification failed: ") + X509_verify_cert_error_string(verify));
  } else if (code != 0) {
    SetError(TTlsErrorKind::Library, static_cast<int>(code), text);
  } else {
    SetError(TTlsErrorKind::Channel, sslError, ChannelErrorText(sslError));
  }
}

// One deadline for the whole handshake: ConnectionTimeout, or none when it
// is 0 or less (the caller then bounds it otherwise).
bool TTlsOpenSSL::Handshake() {
  const int timeout = socket_->ConnectionTimeout;
  socket_->BeginDeadline(timeout > 0 ? timeout : -1);
  while (true) {
    // The queue is cleared so that SSL_get_error judges only this call.
    ERR_clear_error();
    const int r = SSL_connect(FSsl);
    const int err = SSL_get_error(FSsl, r);
    if (err == SSL_ERROR_NONE) return true;
    if (err != SSL_ERROR_WANT_READ && err != SSL_ERROR_WANT_WRITE) {
      DescribeHandshakeFailure(err);
      return false;
    }
    // Each want-read/want-write waits on the socket, then SSL_connect runs again, until it
    // succeeds, fails or the deadline ends.
    if (!WaitForChannel(err)) return false;
  }
}

bool TTlsOpenSSL::Connect() {
  if (socket_->Socket() == os::kInvalidHandle || !PrepareContext()) return false;
  // The handle is passed as an int, as SSL_set_fd takes it.
  if (SSL_set_fd(FSsl, static_cast<int>(socket_->Socket())) < 1) {
    CheckLibraryError();
    FreeChannelObjects();
    return false;
  }
  if (!SetHostCheck()) {
    FreeChannelObjects();
    return false;
  }
  // The mode is switched only after every setup step that can fail, and it is recorded so that
  // FreeChannelObjects switches it back.
  if (!socket_->NonBlockMode()) {
    socket_->SetNonBlockMode(true);
    restoreBlocking_ = true;
  }
  if (!Handshake()) {
    // The error is saved and set again after the teardown, so that it is what Connect reports
    // whatever the teardown does.
    const TTlsErrorKind kind = lastErrorKind_;
    const int code = lastError_;
    const std::string desc = lastErrorDesc_;
    FreeChannelObjects();
    SetError(kind, code, desc);
    return false;
  }
  if (VerifyCert) {
    // The result is checked again after a successful handshake; the hook runs only on a chain the
    // library accepted.
    long verify = SSL_get_verify_result(FSsl);
    if (verify != X509_V_OK) {
      SetError(
          TTlsErrorKind::Verify, static_cast<int>(verify),
          std::string("Certificate verification failed: ") + X509_verify_cert_error_string(verify));
      FreeChannelObjects();
      return false;
    }
    if (OnVerifyCert && !OnVerifyCert(this)) {
      SetError(TTlsErrorKind::Verify, -1, "Certificate rejected by the verification hook");
      FreeChannelObjects();
      return false;
    }
  }
  // Only from here do the socket's sends and receives go through the channel.
  sslEnabled_ = true;
  return true;
}

bool TTlsOpenSSL::Accept() {
  SetError(TTlsErrorKind::Unavailable, -1, "TLS server role is not available");
  return false;
}

bool TTlsOpenSSL::Shutdown() {
  // One SSL_shutdown sends the close-notify without waiting for the peer's.
  if (FSsl) SSL_shutdown(FSsl);
  FreeChannelObjects();
  return true;
}

bool TTlsOpenSSL::BiShutdown() {
  // 0 means ours was sent and the peer's is still to come. The send side is then shut down, the
  // socket waited on once, and a second call reads the peer's close-notify.
  if (FSsl && SSL_shutdown(FSsl) == 0) {
    os::ShutdownSend(socket_->Socket());
    // The channel is non-blocking: give the peer's close-notify the
    // socket's send bound to arrive.
    socket_->CanRead(socket_->NonblockSendTimeout > 0 ? socket_->NonblockSendTimeout : 0);
    SSL_shutdown(FSsl);
  }
  FreeChannelObjects();
  return true;
}

// One SSL_write or SSL_read, repeated while the library asks to wait for
// the socket, each wait within the deadline of the operation in progress;
// the peer's close-notify reads as 0 bytes without error.
template <class Io>
int TTlsOpenSSL::Transfer(Io io) {
  ClearError();
  // Without a channel object the call fails with -1.
  if (!FSsl) return NotCompiled(), -1;
  while (true) {
    ERR_clear_error();
    const int r = io();
    const int err = SSL_get_error(FSsl, r);
    if (err == SSL_ERROR_NONE) return r;
    // SSL_ERROR_ZERO_RETURN reads as 0, which TTcpSocket::ChannelRecv turns into WSAECONNRESET.
    if (err == SSL_ERROR_ZERO_RETURN) return 0;
    if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) {
      if (!WaitForChannel(err)) return -1;
      continue;
    }
    // The library's answer is the error; its queue only explains it.
    std::string text = QueueText();
    SetError(TTlsErrorKind::Channel, err, text.empty() ? ChannelErrorText(err) : text);
    // r, 0 or negative, goes back as the library gave it.
    return r;
  }
}

int TTlsOpenSSL::SendBuffer(const void* buffer, int len) {
  // A retried write repeats the same buffer and length, as SSL_write requires after a
  // want-read/want-write.
  return Transfer([&] { return SSL_write(FSsl, buffer, len); });
}

int TTlsOpenSSL::RecvBuffer(void* buffer, int len) {
  return Transfer([&] { return SSL_read(FSsl, buffer, len); });
}

int TTlsOpenSSL::WaitingData() {
  // Only the decrypted bytes already held by the library count, not bytes still in the socket.
  return FSsl ? SSL_pending(FSsl) : 0;
}

std::string TTlsOpenSSL::GetSSLVersion() {
  return FSsl ? SSL_get_version(FSsl) : "";
}

std::string TTlsOpenSSL::GetPeerSubject() {
  if (!FSsl) return {};
  // get1 takes a reference of its own, released below; X509_free takes a null.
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
    // Only the subject's commonName is read. A missing one leaves the text empty, and a longer one
    // is cut to the 256-byte buffer.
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
  // These are the secret bits actually in use; GetCipherAlgBits gives the algorithm's bits
  // instead.
  return FSsl ? SSL_CIPHER_get_bits(SSL_get_current_cipher(FSsl), nullptr) : 0;
}

int TTlsOpenSSL::GetCipherAlgBits() {
  int alg = 0;
  if (FSsl) SSL_CIPHER_get_bits(SSL_get_current_cipher(FSsl), &alg);
  return alg;
}

int TTlsOpenSSL::GetVerifyCert() {
  // Without a channel the answer is 1; with one, the library's verify result, where 0 means
  // passed.
  return FSsl ? static_cast<int>(SSL_get_verify_result(FSsl)) : 1;
}

}  // namespace kurno::net
