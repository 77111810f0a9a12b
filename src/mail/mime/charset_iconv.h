#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "mail/mime/charsets.h"

// Conversions through the C library's iconv, by the set's written name.
// Each returns nothing when iconv cannot open the conversion (a name it does
// not know), so that the caller falls back to the built-in coder for that
// direction.
namespace kurno::mime {

// `text` in `from` to UCS-2 units; what iconv cannot convert is skipped.
std::optional<std::u16string> IconvDecode(std::string_view text, TMimeCharset from);

// UCS-2 units to `to`, skipping what `to` cannot hold, after iconv's own
// transliteration when asked for.
std::optional<std::string> IconvEncode(std::u16string_view units, TMimeCharset to,
                                       TTransliteration translit);

}  // namespace kurno::mime
