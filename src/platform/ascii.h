#pragma once
#include <string>
#include <string_view>
#include <vector>

// ASCII-only text helpers. They never consult the C locale: once a window
// calls setlocale, std::toupper and friends would change what protocols send
// and what command words match.
namespace kurno::ascii {

constexpr bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }
constexpr char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
constexpr char ToLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Without leading and trailing blanks and control characters (bytes <= 32),
// as the Windows run-time's Trim cuts.
constexpr std::string_view Trim(std::string_view s) {
  size_t a = 0;
  size_t b = s.size();
  while (a < b && IsBlankOrControl(s[a])) ++a;
  while (b > a && IsBlankOrControl(s[b - 1])) --b;
  return s.substr(a, b - a);
}
constexpr std::string_view TrimLeft(std::string_view s) {
  size_t a = 0;
  while (a < s.size() && IsBlankOrControl(s[a])) ++a;
  return s.substr(a);
}
constexpr std::string_view TrimRight(std::string_view s) {
  size_t b = s.size();
  while (b > 0 && IsBlankOrControl(s[b - 1])) --b;
  return s.substr(0, b);
}

inline std::string Upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = ToUpper(c);
  return r;
}
inline std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = ToLower(c);
  return r;
}

constexpr bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ToUpper(a[i]) != ToUpper(b[i])) return false;
  }
  return true;
}
constexpr bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// Cuts text into lines at CR LF, LF or a lone CR; a break after the last line
// adds no empty line.
inline std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

}  // namespace kurno::ascii
