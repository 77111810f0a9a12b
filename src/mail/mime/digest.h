#pragma once
#include <string>
#include <string_view>

// The MD5 digest and HMAC-MD5 of the platform's crypto library (OpenSSL on
// Linux, CNG on Windows). Both give the 16 raw bytes, or an empty string
// when the library fails.
namespace kurno::mime::digest {

std::string Md5(std::string_view data);
// `key` at most one MD5 block (64 bytes): the caller hashes a longer one.
std::string HmacMd5(std::string_view text, std::string_view key);

}  // namespace kurno::mime::digest
