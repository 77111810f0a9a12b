/*
 * Converts text between the program's UTF-8 and the ANSI code page that Effective picks. Effective
 * uses a test override first, otherwise a code page read once from KURNO_CODEPAGE or the system.
 * 65001 only sanitizes, 1252 maps through the shared single-byte table, and other pages go to the
 * system's conversions. NextCodePoint is the decoder and AppendUtf8 the encoder that the
 * validator, the sanitizer and the converters are built on.
 */
#include "platform/codepage.h"

#include <atomic>
#include <cstdlib>

#include "platform/text/singlebyte_tables.h"
#include "platform/text/system_codepage.h"

namespace kurno::codepage {
namespace {

// Windows-1252 from the shared table. Its five holes (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) map to the C1 controls of the same value, as Windows does, so every
// byte survives a round trip.
const text::SingleByteTable& Cp1252() {
  static const text::SingleByteTable* table = text::FindSingleByteTable(1252);
  return *table;
}

// Set by OverrideAnsi. 0 means no override, so Effective falls through to the cached environment
// choice.
std::atomic<int> gOverride{0};

// The variable must be a whole decimal number from 1 to 65535. Unset, empty, "1252x" or "abc"
// (strtol leaves end at 'a') all give the system's ANSI code page.
int FromEnvironment() {
  const char* v = std::getenv("KURNO_CODEPAGE");
  if (!v || !*v) return text::SystemAnsiCodePage();
  char* end = nullptr;
  long n = std::strtol(v, &end, 10);
  if (*end != '\0' || n <= 0 || n > 65535) return text::SystemAnsiCodePage();
  return static_cast<int>(n);
}

// Other code pages go through the system's conversions; a code page the
// system does not know falls back to 1252.

int Effective() {
  int o = gOverride.load();
  if (o) return o;
  // Computed once per process, on the first call made without an override; later changes to the
  // variable are not seen.
  static const int env = [] {
    int cp = FromEnvironment();
    // 1252 and 65001 are converted in this file, so only other pages need the system to know them.
    if (cp != 1252 && cp != 65001 && !text::SystemKnowsCodePage(cp)) cp = 1252;
    return cp;
  }();
  return env;
}

}  // namespace

int Ansi() {
  return Effective();
}
void OverrideAnsi(int cp) {
  gOverride.store(cp);
}

// Out-of-range values and surrogates become U+FFFD first. For example, U+00E9 gives 0xC0|0x03 and
// 0x80|0x29, that is C3 A9.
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

// Precondition: pos < s.size(). The lead byte fixes the length and the smallest value allowed for
// that length. Every failure advances one byte, so the caller resumes at the next byte.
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
  // C0, C1 and F5 to F7 pass these masks and are rejected below by the minimum and range checks.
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
  // A sequence cut off by the end of the input gives one U+FFFD for each remaining byte.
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
  // Rejects overlong forms (C0 80 decodes to 0, below 0x80) and encoded surrogates (ED A0 80
  // decodes to 0xD800).
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += len;
  return cp;
}

bool IsValidUtf8(std::string_view s) {
  size_t pos = 0;
  while (pos < s.size()) {
    if (static_cast<unsigned char>(s[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const size_t start = pos;
    // NextCodePoint gives U+FFFD for invalid input; a genuine U+FFFD takes
    // three bytes.
    if (NextCodePoint(s, pos) == 0xFFFD && pos - start != 3) return false;
  }
  return true;
}

// Valid sequences re-encode byte for byte. Each invalid byte becomes EF BF BD, so the output can
// outgrow the reservation.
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

// Surrogate pairs join: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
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
    // The i + 1 < n test keeps the loop inside the input when a high surrogate is the last unit.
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
    const text::SingleByteTable& table = Cp1252();
    std::string out;
    out.reserve(ansi.size() + ansi.size() / 8);
    for (unsigned char c : ansi) {
      if (c < 0x80) {
        out.push_back(static_cast<char>(c));
        continue;
      }
      const char16_t u = table.high[c - 0x80];
      AppendUtf8(out, u == text::kUndefinedCodePoint ? char32_t{c} : char32_t{u});
    }
    return out;
  }
  return text::SystemCodePageToUtf8(cp, ansi);
}

std::string Utf8ToAnsi(std::string_view utf8) {
  int cp = Effective();
  if (cp == 65001) return SanitizeUtf8(utf8);
  if (cp == 1252) {
    const text::SingleByteTable& table = Cp1252();
    const text::SingleByteCoder coder(table);
    std::string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
      const char32_t c = NextCodePoint(utf8, pos);
      if (c < 0x80) {
        out.push_back(static_cast<char>(c));
        continue;
      }
      // A hole of the table stands for the C1 control of its own value.
      const bool hole = c >= 0x80 && c <= 0x9F && table.high[c - 0x80] == text::kUndefinedCodePoint;
      // U+FFFD and code points above 0xFFFF never reach the coder, and a negative result counts as
      // no byte, so these become '?'.
      const int byte = c == 0xFFFD || c > 0xFFFF ? -1 : coder.Encode(static_cast<char16_t>(c));
      // A hole takes precedence over the coder, so U+0081 goes back to byte 0x81, and AnsiToUtf8
      // gives U+0081 again.
      out.push_back(hole ? static_cast<char>(c) : byte >= 0 ? static_cast<char>(byte) : '?');
    }
    return out;
  }
  return text::Utf8ToSystemCodePage(cp, utf8);
}

}  // namespace kurno::codepage
