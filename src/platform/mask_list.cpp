#include "platform/mask_list.h"

namespace kurno::masks {
namespace {

constexpr char kDelimiter = '/';
constexpr char kQuote = '"';

// Bytes 1 to 32: blanks and control characters. NUL is the end of the text.
bool IsSpace(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 1 && u <= ' ';
}

// A quoted mask starting at `p` (on the opening quote); `p` ends after the
// closing quote, or at the end of the text when there is none.
std::string TakeQuoted(std::string_view s, size_t& p) {
  std::string out;
  ++p;
  while (p < s.size()) {
    if (s[p] != kQuote) {
      out.push_back(s[p++]);
      continue;
    }
    if (p + 1 < s.size() && s[p + 1] == kQuote) {
      out.push_back(kQuote);
      p += 2;
      continue;
    }
    ++p;  // the closing quote
    break;
  }
  return out;
}

}  // namespace

std::vector<std::string> SplitMasks(std::string_view text) {
  const std::string_view s = text.substr(0, text.find('\0'));
  std::vector<std::string> masks;
  size_t p = 0;
  while (p < s.size() && IsSpace(s[p])) ++p;
  while (p < s.size()) {
    if (s[p] == kQuote) {
      masks.push_back(TakeQuoted(s, p));
    } else {
      const size_t start = p;
      while (p < s.size() && !IsSpace(s[p]) && s[p] != kDelimiter) ++p;
      masks.emplace_back(s.substr(start, p - start));
    }
    while (p < s.size() && IsSpace(s[p])) ++p;
    if (p < s.size() && s[p] == kDelimiter) {
      // A delimiter that ends the text stands before one more, empty, mask.
      if (p + 1 == s.size()) masks.emplace_back();
      ++p;
      while (p < s.size() && IsSpace(s[p])) ++p;
    }
  }
  return masks;
}

}  // namespace kurno::masks
