/*
 * Builds a throwaway certificate authority with OpenSSL. The constructor makes a temporary folder,
 * an EC P-256 CA key and a self-signed CA certificate written as ca.pem. Issue then signs leaf
 * certificates with that key and writes each as a PEM pair in the same folder. EncryptedKey and
 * Pkcs12 reread an issued pair from disk and export it again. Each certificate takes the next
 * value of the shared serial counter: the CA takes 1, and leaves take 2, 3 and so on. The
 * destructor frees the CA objects and removes the whole folder, so every path handed out
 * disappears with the object.
 */
#include "net/support/test_pki.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <filesystem>

namespace kurno::test {
namespace {

namespace fs = std::filesystem;

// rsa selects a 2048-bit RSA key, otherwise an EC key on the P-256 curve; either call returns null
// on failure.
EVP_PKEY* NewKey(bool rsa) {
  return rsa ? EVP_RSA_gen(2048) : EVP_EC_gen("P-256");
}

// Builds the extension from its OpenSSL configuration-string form, taking values such as keyid
// from issuer, and appends it at the end of the extension list. X509_add_ext stores its own copy,
// which is why the built extension is freed here.
bool AddExt(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  if (!ext) return false;
  const bool ok = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return ok;
}

// Days become seconds relative to now: fromDays -2 and toDays 60 give a window from two days ago
// to sixty days ahead. Version value 2 means X.509 v3, which extensions require. The caller still
// sets the issuer and signs.
X509* NewCert(EVP_PKEY* key, const std::string& cn, long serial, long fromDays, long toDays) {
  X509* x = X509_new();
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), serial);
  X509_gmtime_adj(X509_getm_notBefore(x), fromDays * 86400L);
  X509_gmtime_adj(X509_getm_notAfter(x), toDays * 86400L);
  X509_set_pubkey(x, key);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(x), "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
  return x;
}

// Writes the certificate when cert is non-null, ignoring key. Otherwise it writes the private key,
// encrypted with AES-256-CBC under password when password is not empty.
bool WritePem(const std::string& path, X509* cert, EVP_PKEY* key, const std::string& password) {
  BIO* bio = BIO_new_file(path.c_str(), "wb");
  if (!bio) return false;
  bool ok;
  if (cert) {
    ok = PEM_write_bio_X509(bio, cert) == 1;
  } else if (password.empty()) {
    ok = PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  } else {
    ok = PEM_write_bio_PrivateKey(bio, key, EVP_aes_256_cbc(),
                                  reinterpret_cast<const unsigned char*>(password.data()),
                                  static_cast<int>(password.size()), nullptr, nullptr) == 1;
  }
  BIO_free(bio);
  return ok;
}

// Reads the first PEM object from path with the given OpenSSL reader, passing no object to reuse
// and no password callback; returns null when the file cannot be opened.
template <class T, class Read>
T* ReadPem(const std::string& path, Read read) {
  BIO* bio = BIO_new_file(path.c_str(), "rb");
  if (!bio) return nullptr;
  T* v = read(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  return v;
}

}  // namespace

TestPki::TestPki() {
  std::string tmpl = (fs::temp_directory_path() / "kurno-pki-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place and creates the folder; on failure dir_ stays empty,
  // caKey_ stays null and ok() reports false.
  if (!mkdtemp(tmpl.data())) return;
  dir_ = tmpl;
  caFile_ = dir_ + "/ca.pem";
  caKey_ = NewKey(false);
  if (!caKey_) return;
  // Takes serial 1; setting the issuer to its own subject on the next line makes the certificate
  // self-signed.
  caCert_ = NewCert(caKey_, "Kurno Test CA", serial_++, -2, 60);
  X509_set_issuer_name(caCert_, X509_get_subject_name(caCert_));
  // The chain stops at the first failing step. On any failure the certificate is dropped so that
  // ok() turns false; caKey_ is kept and freed by the destructor.
  const bool ok = AddExt(caCert_, caCert_, NID_basic_constraints, "critical,CA:TRUE") &&
                  AddExt(caCert_, caCert_, NID_key_usage, "critical,keyCertSign,cRLSign") &&
                  AddExt(caCert_, caCert_, NID_subject_key_identifier, "hash") &&
                  X509_sign(caCert_, caKey_, EVP_sha256()) > 0 &&
                  WritePem(caFile_, caCert_, nullptr, "");
  if (!ok) {
    X509_free(caCert_);
    caCert_ = nullptr;
  }
}

TestPki::~TestPki() {
  X509_free(caCert_);
  EVP_PKEY_free(caKey_);
  std::error_code ec;
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}

// Returns empty paths when the CA is unusable or any step fails, so callers test certFile instead
// of a flag.
Credentials TestPki::Issue(const std::string& name, const CertRequest& request) {
  Credentials c;
  if (!ok()) return c;
  EVP_PKEY* key = NewKey(request.rsa);
  X509* x = NewCert(key, request.commonName, serial_++, request.notBeforeDays, request.notAfterDays);
  X509_set_issuer_name(x, X509_get_subject_name(caCert_));
  std::string alt;
  for (const auto& a : request.altNames) alt += (alt.empty() ? "" : ",") + a;
  // keyid copies the CA's subject key identifier, which is why the CA was given one. The extended
  // key usage allows the leaf both as server and as client.
  bool ok = AddExt(x, caCert_, NID_basic_constraints, "CA:FALSE") &&
            AddExt(x, caCert_, NID_authority_key_identifier, "keyid") &&
            AddExt(x, caCert_, NID_ext_key_usage, "serverAuth,clientAuth") &&
            (alt.empty() || AddExt(x, caCert_, NID_subject_alt_name, alt)) &&
            X509_sign(x, caKey_, EVP_sha256()) > 0;
  const std::string base = dir_ + "/" + name;
  // Paths are returned only when both files were written; the key file is left unencrypted.
  if (ok && WritePem(base + ".pem", x, nullptr, "") && WritePem(base + ".key", nullptr, key, "")) {
    c.certFile = base + ".pem";
    c.keyFile = base + ".key";
  }
  X509_free(x);
  EVP_PKEY_free(key);
  return c;
}

// Rereads the unencrypted key from c.keyFile and writes it again under password; returns an empty
// string when reading or writing fails.
std::string TestPki::EncryptedKey(const std::string& name, const Credentials& c,
                                  const std::string& password) {
  EVP_PKEY* key = ReadPem<EVP_PKEY>(c.keyFile, PEM_read_bio_PrivateKey);
  const std::string path = dir_ + "/" + name + ".enc.key";
  const bool ok = key && WritePem(path, nullptr, key, password);
  EVP_PKEY_free(key);
  return ok ? path : "";
}

// The zero arguments ask PKCS12_create for its default algorithms and iteration counts, and name
// becomes the friendly name; no extra CA certificates are bundled.
std::string TestPki::Pkcs12(const std::string& name, const Credentials& c,
                            const std::string& password) {
  EVP_PKEY* key = ReadPem<EVP_PKEY>(c.keyFile, PEM_read_bio_PrivateKey);
  X509* cert = ReadPem<X509>(c.certFile, PEM_read_bio_X509);
  PKCS12* p12 =
      key && cert ? PKCS12_create(password.c_str(), name.c_str(), key, cert, nullptr, 0, 0, 0, 0, 0)
                  : nullptr;
  const std::string path = dir_ + "/" + name + ".p12";
  bool ok = false;
  if (p12) {
    BIO* bio = BIO_new_file(path.c_str(), "wb");
    // BIO_free does nothing on a null bio, so a failed open needs no separate branch.
    ok = bio && i2d_PKCS12_bio(bio, p12) == 1;
    BIO_free(bio);
  }
  PKCS12_free(p12);
  X509_free(cert);
  EVP_PKEY_free(key);
  return ok ? path : "";
}

}  // namespace kurno::test
