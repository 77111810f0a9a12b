/*
 * Computes MD5 and HMAC-MD5 through OpenSSL's EVP interfaces and returns the raw digest bytes (16
 * for MD5) as a string. An empty string signals that an OpenSSL step failed.
 */
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include "mail/mime/digest.h"

namespace kurno::mime::digest {

std::string Md5(std::string_view data) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(data.data(), data.size(), md, &len, EVP_md5(), nullptr) != 1) return {};
  return std::string(reinterpret_cast<char*>(md), len);
}

std::string HmacMd5(std::string_view text, std::string_view key) {
  std::string result;
  EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  if (mac == nullptr) return result;
  EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(mac);
  // A writable array because the parameter constructor takes a non-const char pointer; the size 0
  // passed with it lets OpenSSL measure the text itself.
  char digest[] = "MD5";
  const OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
      OSSL_PARAM_construct_end(),
  };
  // An empty key is legal for HMAC; OpenSSL wants a non-null pointer for it.
  static const unsigned char kNoKey = 0;
  const unsigned char* k =
      key.empty() ? &kNoKey : reinterpret_cast<const unsigned char*>(key.data());
  unsigned char md[EVP_MAX_MD_SIZE];
  size_t len = 0;
  // The steps run in order and stop at the first failure, leaving result empty; the context and
  // the MAC are freed either way.
  if (ctx != nullptr && EVP_MAC_init(ctx, k, key.size(), params) == 1 &&
      EVP_MAC_update(ctx, reinterpret_cast<const unsigned char*>(text.data()), text.size()) == 1 &&
      EVP_MAC_final(ctx, md, &len, sizeof md) == 1) {
    result.assign(reinterpret_cast<char*>(md), len);
  }
  EVP_MAC_CTX_free(ctx);
  EVP_MAC_free(mac);
  return result;
}

}  // namespace kurno::mime::digest
