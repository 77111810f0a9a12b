#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Content and digest codecs of the mail composer and the SMTP login.
// All texts are 8-bit byte strings.
namespace kurno::mime {

// Base64 of RFC 4648 (standard alphabet, "=" padding), one line, no breaks.
std::string Base64Encode(std::string_view data);

// Decodes Base64 text. Characters outside the alphabet (line breaks, blanks)
// are skipped and decoding stops at the first "="; a dangling last character
// that cannot form a byte is dropped.
std::string Base64Decode(std::string_view text);

// Number of characters Base64Encode writes for `n` bytes.
constexpr size_t Base64EncodedLength(size_t n) {
  return (n + 2) / 3 * 4;
}

// Writes the Base64 text of `in[0..n)` to `out`, which must hold
// Base64EncodedLength(n) characters. The building block of the line encoder.
void Base64EncodeTo(char* out, const unsigned char* in, size_t n);

// Quoted-printable escaping (RFC 2045): "=", the bytes 0 to 31 and 127 to
// 255 become "=" and two upper-case hexadecimal digits; every other byte,
// blanks included, is copied. No line breaks are added.
std::string QuotedPrintableEncode(std::string_view data);

// The same for header words: additionally the double quote, the header
// specials ( ) , / : ; < > ? @ [ \ ] and the underscore are escaped (the
// blank is still copied).
std::string QuotedPrintableEncodeStrict(std::string_view data);

// Appends the escaped form of `data` to `out` (the strict set when `strict`).
void QuotedPrintableAppend(std::string& out, std::string_view data, bool strict);

// True when QuotedPrintableEncode escapes this byte.
bool QuotedPrintableEscapes(unsigned char byte);

// MD5 (RFC 1321): the 16 raw digest bytes.
std::string Md5Digest(std::string_view data);

// HMAC (RFC 2104) over MD5 with its 64-byte block: the 16 raw bytes.
// A key longer than the block is replaced by its MD5 first.
std::string HmacMd5(std::string_view text, std::string_view key);

// Each byte as two lower-case hexadecimal digits.
std::string HexOf(std::string_view bytes);

}  // namespace kurno::mime
