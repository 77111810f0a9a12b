/*
 * Codes UTF-7 and its modified form, which differ only in the shift character ("+" or "&") and in
 * the character for Base64 value 63 ("/" or ","). Decoding copies bytes up to a shift, then packs
 * 6-bit groups into 16-bit units until a byte outside the alphabet. Encoding writes ASCII other
 * than the shift as it stands and puts each run of other units between the shift and "-".
 */
#include "mail/charsets/charset_utf7.h"

#include <cstdint>

namespace kurno::mime {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

char ShiftChar(Utf7Variant v) {
  return v == Utf7Variant::kModified ? '&' : '+';
}
char Sixty3rd(Utf7Variant v) {
  return v == Utf7Variant::kModified ? ',' : '/';
}

// Value of a Base64 character, or -1 outside the alphabet.
int SextetOf(char c, char sixty3rd) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == sixty3rd) return 63;
  return -1;
}

char SextetChar(unsigned value, char sixty3rd) {
  return value == 63 ? sixty3rd : kAlphabet[value];
}

}  // namespace

std::u16string DecodeUtf7(std::string_view text, Utf7Variant variant) {
  const char shift = ShiftChar(variant);
  const char sixty3rd = Sixty3rd(variant);
  std::u16string out;
  out.reserve(text.size());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const char c = text[i++];
    if (c != shift) {
      // Bytes 0x80 and up become units U+0080..U+00FF.
      out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
      continue;
    }
    if (i < n && text[i] == '-') {  // "+-" (or "&-") is the shift character
      out.push_back(static_cast<char16_t>(shift));
      ++i;
      continue;
    }
    std::uint32_t bits = 0;
    int count = 0;
    while (i < n) {
      const int sextet = SextetOf(text[i], sixty3rd);
      if (sextet < 0) break;
      ++i;
      // Trace of "+AGE-": A, G and E give 0, 6 and 4. After E the 18 bits hold 388, so a unit is
      // ready: 388 >> 2 is 0x61 ("a"), and 2 zero bits remain.
      bits = (bits << 6) | static_cast<std::uint32_t>(sextet);
      count += 6;
      if (count >= 16) {
        count -= 16;
        out.push_back(static_cast<char16_t>((bits >> count) & 0xFFFF));
        bits &= (1u << count) - 1;
      }
    }
    if (i < n && text[i] == '-') ++i;
  }
  return out;
}

std::string EncodeUtf7(std::u16string_view units, Utf7Variant variant) {
  const char shift = ShiftChar(variant);
  const char sixty3rd = Sixty3rd(variant);
  auto coded = [shift](char16_t u) { return u >= 0x80 || u == static_cast<char16_t>(shift); };
  std::string out;
  out.reserve(units.size() + units.size() / 2);
  const size_t n = units.size();
  size_t i = 0;
  while (i < n) {
    if (!coded(units[i])) {
      out.push_back(static_cast<char>(units[i++]));
      continue;
    }
    out.push_back(shift);
    std::uint32_t bits = 0;
    int count = 0;
    for (; i < n && coded(units[i]); ++i) {
      bits = (bits << 16) | units[i];
      count += 16;
      while (count >= 6) {
        count -= 6;
        out.push_back(SextetChar((bits >> count) & 0x3F, sixty3rd));
      }
      bits &= (1u << count) - 1;
    }
    // Leftover bits are padded with zeros to a full sextet. U+00E9 gives sextets 0 and 14 ("A",
    // "O"), then 9 << 2 = 36 ("k"), so the output is "+AOk-".
    if (count > 0) out.push_back(SextetChar((bits << (6 - count)) & 0x3F, sixty3rd));
    out.push_back('-');
  }
  return out;
}

}  // namespace kurno::mime
