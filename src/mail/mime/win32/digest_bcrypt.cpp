// windows.h first: bcrypt.h builds on its types.
// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on

#include "mail/mime/digest.h"

namespace kurno::mime::digest {
namespace {

// One CNG hash over `data`, keyed (HMAC) when `hmac` is set. The provider is
// opened for each call: the SMTP login asks for one digest per session.
std::string Run(std::string_view data, std::string_view key, bool hmac) {
  BCRYPT_ALG_HANDLE alg = nullptr;
  if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&alg, BCRYPT_MD5_ALGORITHM, nullptr,
                                                  hmac ? BCRYPT_ALG_HANDLE_HMAC_FLAG : 0))) {
    return {};
  }
  std::string result;
  BCRYPT_HASH_HANDLE hash = nullptr;
  // CNG reads the key and the data through non-const pointers but never
  // writes them. An empty key is legal for HMAC.
  auto* keyBytes = reinterpret_cast<PUCHAR>(const_cast<char*>(key.data()));
  auto* dataBytes = reinterpret_cast<PUCHAR>(const_cast<char*>(data.data()));
  UCHAR md[16];
  if (BCRYPT_SUCCESS(BCryptCreateHash(alg, &hash, nullptr, 0, hmac ? keyBytes : nullptr,
                                      hmac ? static_cast<ULONG>(key.size()) : 0, 0)) &&
      BCRYPT_SUCCESS(BCryptHashData(hash, dataBytes, static_cast<ULONG>(data.size()), 0)) &&
      BCRYPT_SUCCESS(BCryptFinishHash(hash, md, sizeof md, 0))) {
    result.assign(reinterpret_cast<char*>(md), sizeof md);
  }
  if (hash) BCryptDestroyHash(hash);
  BCryptCloseAlgorithmProvider(alg, 0);
  return result;
}

}  // namespace

std::string Md5(std::string_view data) {
  return Run(data, {}, false);
}

std::string HmacMd5(std::string_view text, std::string_view key) {
  return Run(text, key, true);
}

}  // namespace kurno::mime::digest
