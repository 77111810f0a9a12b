#include "platform/codepage.h"

#include <iconv.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace kurno::codepage {
namespace {

// Windows-1252, bytes 0x80..0x9F; the five holes map to the C1 controls of the
// same value, as Windows does, so every byte survives a round trip.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::atomic<int> gOverride{0};

int FromEnvironment() {
  const char* v = std::getenv("KURNO_CODEPAGE");
  if (!v || !*v) return 1252;
  char* end = nullptr;
  long n = std::strtol(v, &end, 10);
  if (*end != '\0' || n <= 0 || n > 65535) return 1252;
  return static_cast<int>(n);
}

std::string IconvName(int cp) {
  if (cp >= 28591 && cp <= 28606) return "ISO-8859-" + std::to_string(cp - 28590);
  if (cp == 20127) return "ASCII";
  if (cp == 20866) return "KOI8-R";
  if (cp == 21866) return "KOI8-U";
  return "CP" + std::to_string(cp);
}

// Other code pages go through the C library's iconv, opened once per
// direction; a code page iconv does not know falls back to 1252.
std::string ConvertIconv(int cp, std::string_view in, bool toUtf8) {
  std::string name = IconvName(cp);
  std::string from = toUtf8 ? name : std::string("UTF-8");
  std::string to = toUtf8 ? std::string("UTF-8") : name;
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string out;
  out.reserve(in.size() * (toUtf8 ? 2 : 1) + 16);
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  char buf[4096];
  while (left > 0) {
    char* dst = buf;
    size_t room = sizeof buf;
    size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buf, dst - buf);
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      // An unconvertible or broken sequence: substitute and skip it.
      if (toUtf8) {
        AppendUtf8(out, 0xFFFD);
        ++src;
        --left;
      } else {
        size_t pos = src - in.data();
        size_t start = pos;
        NextCodePoint(in, pos);
        out.push_back('?');
        src += pos - start;
        left -= pos - start;
      }
    }
  }
  iconv_close(cd);
  return out;
}

bool IconvKnows(int cp) {
  iconv_t cd = iconv_open("UTF-8", IconvName(cp).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
}

int Effective() {
  int o = gOverride.load();
  if (o) return o;
  static const int env = [] {
    int cp = FromEnvironment();
    if (cp != 1252 && cp != 65001 && !IconvKnows(cp)) cp = 1252;
    return cp;
  }();
  return env;
}

}  // namespace

int Ansi() { return Effective(); }
void OverrideAnsi(int cp) { gOverride.store(cp); }

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

char32_t NextCodePoint(std::string_view s, size_t& pos) {
  auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char c = b(pos);
  if (c < 0x80) {
    ++pos;
    return c;
  }
  int len;
  char32_t cp;
  char32_t min;
  if ((c & 0xE0) == 0xC0) {
    len = 2, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4, cp = c & 0x07, min = 0x10000;
  } else {
    ++pos;
    return 0xFFFD;
  }
  if (pos + len > s.size()) {
    ++pos;
    return 0xFFFD;
  }
  for (int i = 1; i < len; ++i) {
    if ((b(pos + i) & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b(pos + i) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += len;
  return cp;
}

std::string SanitizeUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  while (pos < s.size()) {
    // Copy runs of ASCII at once: most of what we read is plain text.
    size_t run = pos;
    while (run < s.size() && static_cast<unsigned char>(s[run]) < 0x80) ++run;
    out.append(s.substr(pos, run - pos));
    pos = run;
    if (pos < s.size()) AppendUtf8(out, NextCodePoint(s, pos));
  }
  return out;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size());
  size_t n = bytes.size() / 2;
  auto unit = [&](size_t i) -> char16_t {
    auto a = static_cast<unsigned char>(bytes[2 * i]);
    auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
    return bigEndian ? static_cast<char16_t>(a << 8 | b) : static_cast<char16_t>(b << 8 | a);
  };
  for (size_t i = 0; i < n; ++i) {
    char16_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
      char16_t l = unit(i + 1);
      if (l >= 0xDC00 && l <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (l - 0xDC00));
        ++i;
        continue;
      }
    }
    AppendUtf8(out, u);  // lone surrogates become U+FFFD there
  }
  if (bytes.size() % 2) AppendUtf8(out, 0xFFFD);
  return out;
}

std::string AnsiToUtf8(std::string_view ansi) {
  int cp = Effective();
  if (cp == 65001) return SanitizeUtf8(ansi);
  if (cp == 1252) {
    std::string out;
    out.reserve(ansi.size() + ansi.size() / 8);
    for (unsigned char c : ansi) {
      if (c < 0x80) {
        out.push_back(static_cast<char>(c));
      } else if (c < 0xA0) {
        AppendUtf8(out, kCp1252High[c - 0x80]);
      } else {
        AppendUtf8(out, c);
      }
    }
    return out;
  }
  return ConvertIconv(cp, ansi, true);
}

std::string Utf8ToAnsi(std::string_view utf8) {
  int cp = Effective();
  if (cp == 65001) return SanitizeUtf8(utf8);
  if (cp == 1252) {
    std::string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
      char32_t c = NextCodePoint(utf8, pos);
      if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        out.push_back(static_cast<char>(c));
        continue;
      }
      char mapped = '?';
      for (size_t i = 0; i < kCp1252High.size(); ++i) {
        if (kCp1252High[i] == c) {
          mapped = static_cast<char>(0x80 + i);
          break;
        }
      }
      out.push_back(mapped);
    }
    return out;
  }
  return ConvertIconv(cp, utf8, false);
}

}  // namespace kurno::codepage
