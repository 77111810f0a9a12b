/*
 * Test helpers that convert between raw bytes and text of hexadecimal digit pairs. Bytes parses
 * and Hex prints upper-case pairs separated by single blanks, so Hex(Bytes(x)) normalises the
 * spacing.
 */
#include "bytes.h"

#include <stdexcept>

namespace kurno::mime::testing {
namespace {

int Nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  throw std::invalid_argument("not a hex digit");
}

}  // namespace

std::string Bytes(std::string_view hex) {
  std::string out;
  // high holds the first digit of a pair, or -1 when none is pending. A blank inside a pair is
  // skipped too, so "6 1" gives the same byte as "61".
  int high = -1;
  for (char c : hex) {
    if (c == ' ') continue;
    if (high < 0) {
      high = Nibble(c);
    } else {
      out.push_back(static_cast<char>(high * 16 + Nibble(c)));
      high = -1;
    }
  }
  if (high >= 0) throw std::invalid_argument("odd number of hex digits");
  return out;
}

std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : bytes) {
    if (!out.empty()) out.push_back(' ');
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

}  // namespace kurno::mime::testing
