#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "mail/charsets/charsets.h"

// The system's coder beside the built-in one: the C library's iconv on
// Linux (charset_iconv.cpp), the code page conversions of Windows
// (win32/charset_codepage_win32.cpp). Each direction answers nothing when
// the system cannot do that set, so that the caller falls back to the
// built-in coder for it.
namespace kurno::mime {

// Whether the system's coder is there at all.
bool SystemCoderAvailable();

// `text` in `from` to UCS-2 units; what the system cannot convert is
// skipped, as are characters beyond U+FFFF.
std::optional<std::u16string> SystemDecode(std::string_view text, TMimeCharset from);

// UCS-2 units to `to`. A character `to` cannot hold is dropped without
// transliteration; with it, it becomes the system's substitute (the C
// library's transliteration on Linux, "?" on Windows).
std::optional<std::string> SystemEncode(std::u16string_view units, TMimeCharset to,
                                        TTransliteration translit);

}  // namespace kurno::mime
