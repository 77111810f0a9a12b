#include "mail/net/customtls.h"

namespace kurno::net {

TCustomTls::TCustomTls(TTcpSocket* socket) : socket_(socket) {}

void TCustomTls::Assign(const TCustomTls& s) {
  Username = s.Username;
  Password = s.Password;
  CertificateFile = s.CertificateFile;
  PrivateKeyFile = s.PrivateKeyFile;
  Certificate = s.Certificate;
  PrivateKey = s.PrivateKey;
  PFX = s.PFX;
  PFXfile = s.PFXfile;
  CertCA = s.CertCA;
  CertCAFile = s.CertCAFile;
  TrustCertificate = s.TrustCertificate;
  TrustCertificateFile = s.TrustCertificateFile;
  SSLType = s.SSLType;
  VerifyCert = s.VerifyCert;
  Ciphers = s.Ciphers;
  KeyPassword = s.KeyPassword;
  CertComplianceLevel = s.CertComplianceLevel;
  SNIHost = s.SNIHost;
}

bool TCustomTls::NotCompiled() {
  lastError_ = -1;
  lastErrorDesc_ = "SSL/TLS support is not compiled!";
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
