#include <string>

#include "platform/codepage.h"
#include "platform/text/iconv_text.h"
#include "platform/text/system_codepage.h"

// Code pages through the C library's iconv (the descriptors this thread
// keeps).
namespace kurno::text {
namespace {

std::string IconvName(int cp) {
  if (cp >= 28591 && cp <= 28606) return "ISO-8859-" + std::to_string(cp - 28590);
  if (cp == 20127) return "ASCII";
  if (cp == 20866) return "KOI8-R";
  if (cp == 21866) return "KOI8-U";
  return "CP" + std::to_string(cp);
}

// What iconv refuses is substituted: U+FFFD for a byte that is no character
// of the code page, "?" for a character the code page cannot hold.
std::string Convert(int cp, std::string_view in, bool toUtf8) {
  const std::string name = IconvName(cp);
  const iconv_t cd = toUtf8 ? CachedDescriptor("UTF-8", name) : CachedDescriptor(name, "UTF-8");
  if (cd == kNoDescriptor) return {};
  return ConvertSubstituting(cd, in, in.size() * (toUtf8 ? 2 : 1) + 16,
                             [toUtf8](std::string_view rest, std::string& out) {
                               if (toUtf8) {
                                 codepage::AppendUtf8(out, 0xFFFD);
                                 return size_t{1};
                               }
                               size_t pos = 0;
                               codepage::NextCodePoint(rest, pos);
                               out.push_back('?');
                               return pos;
                             });
}

}  // namespace

// Linux has no system-wide ANSI code page: the users' Brazilian Windows one.
int SystemAnsiCodePage() {
  return 1252;
}

bool SystemKnowsCodePage(int cp) {
  return CachedDescriptor("UTF-8", IconvName(cp)) != kNoDescriptor;
}

std::string SystemCodePageToUtf8(int cp, std::string_view bytes) {
  return Convert(cp, bytes, true);
}

std::string Utf8ToSystemCodePage(int cp, std::string_view utf8) {
  return Convert(cp, utf8, false);
}

}  // namespace kurno::text
