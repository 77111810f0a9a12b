/*
 * Base64, quoted-printable, MD5, HMAC-MD5 and hex codecs over 8-bit byte strings. Base64 encoding
 * lets the vector routine take whole 24-byte groups first, then finishes with a compile-time table
 * of character pairs and a padded tail; decoding uses a reverse table. Quoted-printable escaping
 * asks the shared qp tables which bytes to escape, in body or strict header form.
 */
#include "mail/mime/codecs.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "mail/mime/base64_simd.h"
#include "mail/mime/digest.h"
#include "mail/mime/qpescape.h"

namespace kurno::mime {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every 12-bit value mapped to its two Base64 characters, so that three input
// bytes become four characters with two table look-ups and two 16-bit stores.
struct PairTable {
  // Indexed by a 12-bit value times two: for 0xFFF both characters are '/', since 4095 >> 6 and
  // 4095 & 63 are each 63.
  std::array<char, 4096 * 2> chars{};
  constexpr PairTable() {
    for (int v = 0; v < 4096; ++v) {
      chars[v * 2] = kAlphabet[v >> 6];
      chars[v * 2 + 1] = kAlphabet[v & 63];
    }
  }
};
constexpr PairTable kPairs;

// Reverse alphabet: 0..63 for alphabet characters, 64 for "=", 255 otherwise.
struct DecodeTable {
  std::array<unsigned char, 256> value{};
  constexpr DecodeTable() {
    // Every byte starts at 255, so only alphabet characters and "=" end up with other values.
    for (auto& v : value) v = 255;
    for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = i;
    value['='] = 64;
  }
};
constexpr DecodeTable kDecode;

}  // namespace

void Base64EncodeTo(char* out, const unsigned char* in, size_t n) {
  const char* pairs = kPairs.chars.data();
  // The vector step consumes a multiple of 24 bytes, so i / 3 * 4 advances out exactly; 48
  // consumed bytes give 64 characters.
  size_t i = Base64EncodeVector(out, in, n);
  out += i / 3 * 4;
  // Six bytes make eight characters: four 12-bit look-ups per round.
  for (; i + 6 <= n; i += 6) {
    // Packs six bytes into the low 48 bits so that each of the four 12-bit fields, from bit 36
    // down to bit 0, names one character pair.
    const uint64_t v = (uint64_t{in[i]} << 40) | (uint64_t{in[i + 1]} << 32) |
                       (uint64_t{in[i + 2]} << 24) | (uint64_t{in[i + 3]} << 16) |
                       (uint64_t{in[i + 4]} << 8) | in[i + 5];
    std::memcpy(out, pairs + ((v >> 36) & 0xFFF) * 2, 2);
    std::memcpy(out + 2, pairs + ((v >> 24) & 0xFFF) * 2, 2);
    std::memcpy(out + 4, pairs + ((v >> 12) & 0xFFF) * 2, 2);
    std::memcpy(out + 6, pairs + (v & 0xFFF) * 2, 2);
    out += 8;
  }
  for (; i + 3 <= n; i += 3) {
    const unsigned v = (unsigned{in[i]} << 16) | (unsigned{in[i + 1]} << 8) | in[i + 2];
    std::memcpy(out, pairs + (v >> 12) * 2, 2);
    std::memcpy(out + 2, pairs + (v & 0xFFF) * 2, 2);
    out += 4;
  }
  // One or two bytes remain: one byte 0x4D gives v = 0x4D0000, characters 19 and 16, "TQ==", while
  // two bytes keep a third character before one "=".
  const size_t rest = n - i;
  if (rest == 0) return;
  const unsigned v = (unsigned{in[i]} << 16) | (rest == 2 ? unsigned{in[i + 1]} << 8 : 0u);
  out[0] = kAlphabet[v >> 18];
  out[1] = kAlphabet[(v >> 12) & 63];
  out[2] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
  out[3] = '=';
}

std::string Base64Encode(std::string_view data) {
  std::string out(Base64EncodedLength(data.size()), '\0');
  Base64EncodeTo(out.data(), reinterpret_cast<const unsigned char*>(data.data()), data.size());
  return out;
}

std::string Base64Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3 + 3);
  unsigned acc = 0;
  int bits = 0;
  for (unsigned char c : text) {
    const unsigned char v = kDecode.value[c];
    // The first "=" ends decoding even if more characters follow; bytes mapped to 255 are skipped
    // without touching the accumulator.
    if (v == 64) break;
    if (v == 255) continue;
    acc = (acc << 6) | v;
    bits += 6;
    // A byte is the top eight pending bits; acc is unsigned and keeps growing, but only its low
    // bits are read, which wrap-around leaves intact.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  return out;
}

bool QuotedPrintableEscapes(unsigned char byte) {
  return qp::Escapes(byte, qp::kBody);
}

void QuotedPrintableAppend(std::string& out, std::string_view data, bool strict) {
  const unsigned char form = strict ? qp::kStrict : qp::kBody;
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  const auto* end = p + data.size();
  while (p < end) {
    // Copy the run of bytes that need no escape in one go.
    const auto* run = p;
    while (p < end && !qp::Escapes(*p, form)) ++p;
    out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
    // Each escaped byte becomes "=" and two upper-case hex digits of its high and low nibble, so
    // 0xE9 gives "=E9".
    for (; p < end && qp::Escapes(*p, form); ++p) {
      const char triplet[3] = {'=', qp::kHexUpper[*p >> 4], qp::kHexUpper[*p & 15]};
      out.append(triplet, 3);
    }
  }
}

std::string QuotedPrintableEncode(std::string_view data) {
  std::string out;
  out.reserve(data.size() + data.size() / 8 + 16);
  QuotedPrintableAppend(out, data, false);
  return out;
}

std::string QuotedPrintableEncodeStrict(std::string_view data) {
  std::string out;
  out.reserve(data.size() + data.size() / 4 + 16);
  QuotedPrintableAppend(out, data, true);
  return out;
}

std::string Md5Digest(std::string_view data) {
  return digest::Md5(data);
}

std::string HmacMd5(std::string_view text, std::string_view key) {
  // HMAC's own rule already hashes a key longer than the block; doing it here
  // keeps the rule visible and independent of the library's choice.
  std::string shortKey;
  // A key over 64 bytes becomes its 16-byte MD5 before reaching digest::HmacMd5, which takes at
  // most one block.
  if (key.size() > 64) {
    shortKey = digest::Md5(key);
    key = shortKey;
  }
  return digest::HmacMd5(text, key);
}

std::string HexOf(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(bytes.size() * 2, '\0');
  char* p = out.data();
  for (unsigned char b : bytes) {
    *p++ = kHex[b >> 4];
    *p++ = kHex[b & 15];
  }
  return out;
}

}  // namespace kurno::mime
