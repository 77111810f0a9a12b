#pragma once
#include <string>
#include <string_view>

#include "mail/charsets/charsets.h"

// The built-in coder: byte strings to and from 16-bit units (UCS-2) without
// any outside library.
namespace kurno::mime {

enum class UnitKind : std::uint8_t {
  kSingleByte,  // one byte per character through the set's table
  kWide,        // fixed-width units in a byte order (UCS-2, UCS-4, UTF-16, UTF-32)
  kUtf8,
  kUtf7,
  kUtf7Modified,
};

struct UnitLayout {
  UnitKind kind;
  int width;  // bytes per unit: 1, 2 or 4
  bool littleEndian;
};

UnitLayout LayoutOf(TMimeCharset charset);

// Decodes `text` held in `from`. A unit U+FEFF (byte-order mark) is dropped;
// a unit U+FFFE (a mark in the other byte order) is dropped and, for the
// fixed-width sets, swaps the byte order for the rest of the text. Values
// above U+FFFF keep their low 16 bits. A trailing incomplete unit is dropped.
std::u16string BuiltinDecode(std::string_view text, TMimeCharset from);

// Encodes units into `to`. A unit a single-byte set cannot hold becomes "_"
// with transliteration and is dropped without.
std::string BuiltinEncode(std::u16string_view units, TMimeCharset to, TTransliteration translit);

}  // namespace kurno::mime
