#include "platform/codepage.h"
#include "platform/windows.h"

namespace kurno::windows {
namespace {

// Simple upper-case mapping of the scripts window titles of this desktop
// use; a code point outside these ranges is its own upper case.
char32_t Upper(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c < 0x80) return c;
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
  if (c == 0xFF) return 0x178;
  if (c == 0xB5) return 0x39C;
  // Latin Extended-A: pairs, upper case first, except the two runs that
  // start with an odd upper-case letter.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c & ~char32_t{1};
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 0) ? c - 1 : c;
  if (c == 0x17F) return 'S';
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;  // Greek
  if (c == 0x3C2) return 0x3A3;
  if (c == 0x3AC) return 0x386;  // Greek letters with tonos
  if (c >= 0x3AD && c <= 0x3AF) return c - 37;
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return c - 63;
  if (c >= 0x430 && c <= 0x44F) return c - 32;  // Cyrillic
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  return c;
}

}  // namespace

bool TitlesMatch(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const size_t i0 = i, j0 = j;
    const char32_t ca = codepage::NextCodePoint(a, i);
    const char32_t cb = codepage::NextCodePoint(b, j);
    // An invalid byte decodes as U+FFFD; it matches only the same byte.
    if (ca == 0xFFFD || cb == 0xFFFD) {
      if (a.substr(i0, i - i0) != b.substr(j0, j - j0)) return false;
      continue;
    }
    if (Upper(ca) != Upper(cb)) return false;
  }
  return i == a.size() && j == b.size();
}

}  // namespace kurno::windows
