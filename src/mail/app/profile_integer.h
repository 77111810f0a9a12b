#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// Integers as the configuration file and the subject counter write them:
// decimal, or hexadecimal after "$", "0x" or "0X"; an optional sign; leading
// blanks allowed. Anything else, or a value outside 32 bits, is no integer.
namespace kurno::kurnomail {

std::optional<int32_t> ParseProfileInteger(std::string_view text);

}  // namespace kurno::kurnomail
