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

namespace kurno::net {

// True when a host text would be read as an address rather than a name: it
// holds a colon (IPv6, with or without a zone), or its last label is all
// digits or a 0x hexadecimal number (no top-level domain is numeric, and the
// resolver reads "127.0.0.010" or "0x7f.1" as addresses). A certificate is
// then checked against the address actually connected to.
bool LooksLikeAddress(std::string_view host);

}  // namespace kurno::net
