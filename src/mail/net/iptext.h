#pragma once
#include <string_view>

// Recognising address literals, so that a literal decides the address
// family before any lookup is made.
namespace kurno::net {

// Four dot-separated decimal numbers 0-255, digits only.
bool IsIP4(std::string_view s);
// "::", or up to eight colon-separated hexadecimal groups (each at most
// 0xFFFF) with at most one empty group ("::"), and an optional zone suffix
// after "%" on the last group.
bool IsIP6(std::string_view s);

}  // namespace kurno::net
