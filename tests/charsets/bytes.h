#pragma once
#include <string>
#include <string_view>

namespace kurno::mime::testing {

// "61 C3 A7" -> the three bytes; blanks are optional.
std::string Bytes(std::string_view hex);
// The bytes as "61 C3 A7", for readable failure messages.
std::string Hex(std::string_view bytes);

}  // namespace kurno::mime::testing
