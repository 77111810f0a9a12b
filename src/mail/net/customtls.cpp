/*
 * Gives the TLS plug-in base its default answers: each channel operation records an Unavailable
 * error through NotCompiled and reports failure. SetError keeps the error's kind, code and text
 * together, so a caller reads LastError along with its origin.
 */
#include "mail/net/customtls.h"

namespace kurno::net {

TCustomTls::TCustomTls(TTcpSocket* socket) : socket_(socket) {}

// Leaves socket_, sslEnabled_ and the last error untouched, so the target keeps its own connection
// state.
void TCustomTls::Assign(const TCustomTls& s) {
  CertificateFile = s.CertificateFile;
  PrivateKeyFile = s.PrivateKeyFile;
  Certificate = s.Certificate;
  PrivateKey = s.PrivateKey;
  PFX = s.PFX;
  PFXfile = s.PFXfile;
  CertCAFile = s.CertCAFile;
  SSLType = s.SSLType;
  AllowLegacyProtocols = s.AllowLegacyProtocols;
  VerifyCert = s.VerifyCert;
  Ciphers = s.Ciphers;
  KeyPassword = s.KeyPassword;
  SNIHost = s.SNIHost;
}

void TCustomTls::SetError(TTlsErrorKind kind, int code, std::string desc) {
  lastErrorKind_ = kind;
  lastError_ = code;
  lastErrorDesc_ = std::move(desc);
}

void TCustomTls::ClearError() {
  SetError(TTlsErrorKind::None, 0, {});
}

bool TCustomTls::NotCompiled() {
  SetError(TTlsErrorKind::Unavailable, -1, "SSL/TLS support is not compiled!");
  return false;
}

bool TCustomTls::Connect() {
  return NotCompiled();
}
bool TCustomTls::Accept() {
  return NotCompiled();
}
bool TCustomTls::Shutdown() {
  return NotCompiled();
}
bool TCustomTls::BiShutdown() {
  return NotCompiled();
}

// Send and receive fail with -1, the socket layer's convention; WaitingData answers 0 bytes.
int TCustomTls::SendBuffer(const void*, int) {
  NotCompiled();
  return -1;
}

int TCustomTls::RecvBuffer(void*, int) {
  NotCompiled();
  return -1;
}

int TCustomTls::WaitingData() {
  NotCompiled();
  return 0;
}

}  // namespace kurno::net
