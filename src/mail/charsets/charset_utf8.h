#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// UTF-8 for the built-in coder: a decoder that never rejects input and an
// encoder of 16-bit units.
namespace kurno::mime {

// Calls sink(value) for each character of `bytes`. A byte below 0x80 is one
// character. A lead byte 110xxxxx, 1110xxxx, 11110xxx, 111110xx or 1111110x
// keeps its low 5, 4, 3, 2 or 1 bits, and every following byte 0x80..0xBF
// adds its low 6 bits, however many follow. Any other byte of 0x80 or more
// (a continuation byte without a lead, 0xFE, 0xFF) starts a character of
// value 0 continued the same way. Values wrap in 32 bits; callers keep the
// low 16.
template <class Sink>
void DecodeUtf8Forgiving(std::string_view bytes, Sink&& sink) {
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    const auto lead = static_cast<unsigned char>(bytes[i++]);
    if (lead < 0x80) {
      sink(std::uint32_t{lead});
      continue;
    }
    std::uint32_t value = 0;
    if ((lead & 0xE0) == 0xC0) {
      value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      value = lead & 0x07;
    } else if ((lead & 0xFC) == 0xF8) {
      value = lead & 0x03;
    } else if ((lead & 0xFE) == 0xFC) {
      value = lead & 0x01;
    }
    while (i < n) {
      const auto next = static_cast<unsigned char>(bytes[i]);
      if (next < 0x80 || next > 0xBF) break;
      value = (value << 6) | (next & 0x3F);
      ++i;
    }
    sink(value);
  }
}

// RFC 3629 form of one 16-bit unit, written at `p` (room for three bytes);
// returns the end. Surrogates (U+D800..U+DFFF) are written one by one as
// three-byte sequences: the coder works in UCS-2 and never pairs them.
inline char* WriteUtf8Unit(char* p, char16_t unit) {
  if (unit < 0x80) {
    *p++ = static_cast<char>(unit);
  } else if (unit < 0x800) {
    *p++ = static_cast<char>(0xC0 | (unit >> 6));
    *p++ = static_cast<char>(0x80 | (unit & 0x3F));
  } else {
    *p++ = static_cast<char>(0xE0 | (unit >> 12));
    *p++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (unit & 0x3F));
  }
  return p;
}

}  // namespace kurno::mime
