#include <windows.h>

#include <string>

#include "platform/codepage.h"
#include "platform/text/system_codepage.h"

// Code pages through the system's own conversions.
namespace kurno::text {
namespace {

// The length of the character that starts at `pos`: double-byte code pages
// mark their lead bytes.
size_t CharLength(int cp, std::string_view bytes, size_t pos) {
  if (pos + 1 < bytes.size() &&
      IsDBCSLeadByteEx(static_cast<UINT>(cp), static_cast<BYTE>(bytes[pos])))
    return 2;
  return 1;
}

// One piece, refused whole (0) when any byte of it is no character.
int ToWide(int cp, std::string_view bytes, wchar_t* out, int room) {
  return MultiByteToWideChar(static_cast<UINT>(cp), MB_ERR_INVALID_CHARS, bytes.data(),
                             static_cast<int>(bytes.size()), out, room);
}

// wchar_t is UTF-16 little-endian on Windows.
void AppendWide(std::string& out, const wchar_t* w, int n) {
  out += codepage::Utf16ToUtf8(
      std::string_view(reinterpret_cast<const char*>(w), static_cast<size_t>(n) * 2), false);
}

}  // namespace

int SystemAnsiCodePage() {
  return static_cast<int>(GetACP());
}

bool SystemKnowsCodePage(int cp) {
  return cp > 0 && IsValidCodePage(static_cast<UINT>(cp));
}

std::string SystemCodePageToUtf8(int cp, std::string_view bytes) {
  if (bytes.empty() || !SystemKnowsCodePage(cp)) return {};
  std::wstring wide(bytes.size() + 1, L'\0');
  std::string out;
  // The whole text at once when every byte is a character; else piece by
  // piece, so that each byte the code page refuses becomes U+FFFD instead of
  // a guess of the system's.
  int n = ToWide(cp, bytes, wide.data(), static_cast<int>(wide.size()));
  if (n == 0 && GetLastError() == ERROR_INVALID_FLAGS) {
    // Code pages such as UTF-7 cannot report refused bytes: the system's
    // conversion as it is.
    n = MultiByteToWideChar(static_cast<UINT>(cp), 0, bytes.data(), static_cast<int>(bytes.size()),
                            wide.data(), static_cast<int>(wide.size()));
  }
  if (n > 0) {
    AppendWide(out, wide.data(), n);
    return out;
  }
  size_t pos = 0;
  while (pos < bytes.size()) {
    const size_t len = CharLength(cp, bytes, pos);
    wchar_t one[4];
    n = ToWide(cp, bytes.substr(pos, len), one, 4);
    if (n > 0) {
      AppendWide(out, one, n);
      pos += len;
    } else {
      codepage::AppendUtf8(out, 0xFFFD);
      ++pos;
    }
  }
  return out;
}

std::string Utf8ToSystemCodePage(int cp, std::string_view utf8) {
  if (utf8.empty() || !SystemKnowsCodePage(cp)) return {};
  // Our own decoding, so that invalid UTF-8 becomes U+FFFD (and then "?")
  // the same way on every platform.
  std::wstring wide;
  wide.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    const char32_t c = codepage::NextCodePoint(utf8, pos);
    if (c >= 0x10000) {
      wide.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
      wide.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      wide.push_back(static_cast<wchar_t>(c));
    }
  }
  // No best fit: a character the code page lacks becomes "?", never a
  // look-alike that reads as something else (an "A" for an "Ā").
  const int room = static_cast<int>(wide.size()) * 4 + 16;
  std::string out(static_cast<size_t>(room), '\0');
  int n = WideCharToMultiByte(static_cast<UINT>(cp), WC_NO_BEST_FIT_CHARS, wide.data(),
                              static_cast<int>(wide.size()), out.data(), room, "?", nullptr);
  if (n == 0 && GetLastError() == ERROR_INVALID_FLAGS) {
    // Code pages such as UTF-7 take neither flags nor a default character.
    n = WideCharToMultiByte(static_cast<UINT>(cp), 0, wide.data(), static_cast<int>(wide.size()),
                            out.data(), room, nullptr, nullptr);
  }
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

}  // namespace kurno::text
