#pragma once
#include <span>
#include <string_view>

#include "mail/charsets/charsets.h"

namespace kurno::mime {

// One row of the name table: a charset and its names separated by blanks,
// the first being the one written in headers.
struct CharsetNameEntry {
  TMimeCharset charset;
  std::string_view names;
};

// The name table in search order.
std::span<const CharsetNameEntry> CharsetNameTable();

}  // namespace kurno::mime
