#pragma once
#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>

#include "mail/charsets/charsets.h"

// Conversions through the C library's iconv, by the set's written name.
// Each returns nothing when iconv cannot open the conversion (a name it does
// not know), so that the caller falls back to the built-in coder for that
// direction.
namespace kurno::mime {

// Whether an iconv implementation is there. On this platform it is part of
// the C library, so always.
bool IconvAvailable();

// `text` in `from` to UCS-2 units; what iconv cannot convert is skipped.
std::optional<std::u16string> IconvDecode(std::string_view text, TMimeCharset from);

// UCS-2 units to `to`, skipping what `to` cannot hold, after iconv's own
// transliteration when asked for.
std::optional<std::string> IconvEncode(std::u16string_view units, TMimeCharset to,
                                       TTransliteration translit);

// Converts the whole input with an open descriptor. The output starts at
// `initialRoom` bytes (a guess that fits most texts, so that large texts
// are not given four times their size up front) and grows whenever iconv runs out of room: a
// transliteration or a stateful encoding can need more than any fixed
// allowance, and a cut output would lose text. A sequence iconv refuses even
// with //IGNORE is stepped over (`skipOnError` bytes) rather than ending the
// conversion; an incomplete sequence at the end is dropped. The closing call
// writes what the descriptor holds back: the return to the initial shift
// state (ISO-2022-JP) or a base letter waiting for a combining mark
// (Windows-1255, -1258).
std::string IconvConvertAll(iconv_t cd, std::string_view input, size_t skipOnError,
                            size_t initialRoom);

}  // namespace kurno::mime
