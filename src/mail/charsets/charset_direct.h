#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "mail/charsets/charsets.h"

// One-pass conversions of the built-in coder for the pairs mail text takes
// most (a single-byte set such as Windows-1252 to UTF-8 and back). The
// result is exactly that of BuiltinDecode followed by BuiltinEncode, without
// the intermediate units: half the memory, a fraction of the time.
namespace kurno::mime {

// Nothing when the pair has no one-pass form.
std::optional<std::string> BuiltinDirect(std::string_view text, TMimeCharset from, TMimeCharset to,
                                         TTransliteration translit);

}  // namespace kurno::mime
