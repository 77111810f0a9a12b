#pragma once
#include <openssl/types.h>

#include <string>
#include <vector>

// A small certificate authority made at test time with the TLS library, in
// a fresh temporary folder removed afterwards: a CA and the server and
// client certificates each test needs (names, addresses, validity, key
// type), as PEM files, encrypted keys and PKCS#12 files.
namespace kurno::test {

struct CertRequest {
  std::string commonName;
  std::vector<std::string> altNames;  // "DNS:mail.test", "IP:127.0.0.1"; none: no subjectAltName
  bool rsa = false;                   // RSA 2048 instead of EC P-256
  long notBeforeDays = -1;
  long notAfterDays = 30;
};

struct Credentials {
  std::string certFile;  // PEM
  std::string keyFile;   // PEM, unencrypted
};

class TestPki {
 public:
  TestPki();
  ~TestPki();
  TestPki(const TestPki&) = delete;
  TestPki& operator=(const TestPki&) = delete;

  bool ok() const { return caKey_ && caCert_; }
  const std::string& CaFile() const { return caFile_; }
  const std::string& Dir() const { return dir_; }

  // A certificate signed by the CA, written as <name>.pem and <name>.key.
  Credentials Issue(const std::string& name, const CertRequest& request);
  // The key of `c` encrypted with `password` (AES-256), as <name>.enc.key.
  std::string EncryptedKey(const std::string& name, const Credentials& c,
                           const std::string& password);
  // The certificate and key of `c` as a PKCS#12 file <name>.p12.
  std::string Pkcs12(const std::string& name, const Credentials& c, const std::string& password);

 private:
  std::string dir_;
  std::string caFile_;
  EVP_PKEY* caKey_ = nullptr;
  X509* caCert_ = nullptr;
  long serial_ = 1;
};

}  // namespace kurno::test
