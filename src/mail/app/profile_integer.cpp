#include "mail/app/profile_integer.h"

#include "platform/ascii.h"

namespace kurno::kurnomail {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char u = ascii::ToUpper(c);
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<int32_t> ParseProfileInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i == text.size()) return std::nullopt;
  // Accumulated as a magnitude; the limit lets "-2147483648" through.
  const int64_t limit = negative ? int64_t{INT32_MAX} + 1 : int64_t{INT32_MAX};
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const int d = base == 16 ? HexDigit(text[i]) : (ascii::IsDigit(text[i]) ? text[i] - '0' : -1);
    if (d < 0) return std::nullopt;
    value = value * base + d;
    // Hexadecimal wider than 32 bits is refused too; in 32 bits "$FFFFFFFF"
    // reads as -1, as the Windows run-time reads it.
    if (base == 16 ? value > int64_t{UINT32_MAX} : value > limit) return std::nullopt;
  }
  if (base == 16 && value > INT32_MAX) value -= int64_t{UINT32_MAX} + 1;
  return static_cast<int32_t>(negative ? -value : value);
}

}  // namespace kurno::kurnomail
