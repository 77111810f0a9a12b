/*
 * Converts between a single-byte set and UTF-8 in one pass, and answers with an empty result when
 * a pair has no such path. The forward direction tabulates each byte's UTF-8 form, sizes the
 * output in one pass and writes it in a second. The backward direction decodes UTF-8 forgivingly
 * and looks each unit up in the set's table.
 */
#include "mail/charsets/charset_direct.h"

#include <array>
#include <cstdint>

#include "mail/charsets/charset_builtin.h"
#include "mail/charsets/charset_tables.h"
#include "mail/charsets/charset_utf8.h"

namespace kurno::mime {
namespace {

std::string SingleByteToUtf8(std::string_view text, TMimeCharset from) {
  // The UTF-8 form of each of the 256 bytes, computed once per call.
  struct Sequence {
    std::uint8_t length;
    char bytes[3];
  };
  const SingleByteCoder coder(from);
  // Each entry is at most three bytes, since WriteUtf8Unit takes a 16-bit unit; a byte that
  // decodes to U+00E9 gets C3 A9 and length 2.
  std::array<Sequence, 256> sequences;
  for (int b = 0; b < 256; ++b) {
    Sequence& s = sequences[static_cast<size_t>(b)];
    const char* end = WriteUtf8Unit(s.bytes, coder.Decode(static_cast<unsigned char>(b)));
    s.length = static_cast<std::uint8_t>(end - s.bytes);
  }
  // Summing the lengths first lets the string be allocated once at its final size, with no
  // trimming afterwards.
  size_t size = 0;
  for (unsigned char b : text) size += sequences[b].length;
  std::string out(size, '\0');
  char* p = out.data();
  for (unsigned char b : text) {
    const Sequence& s = sequences[b];
    if (s.length == 1) {
      *p++ = s.bytes[0];
    } else {
      for (int k = 0; k < s.length; ++k) *p++ = s.bytes[k];
    }
  }
  return out;
}

std::string Utf8ToSingleByte(std::string_view text, TMimeCharset to, TTransliteration translit) {
  const SingleByteCoder coder(to);
  const bool underscore = translit == TTransliteration::kYes;
  // Never more characters than bytes.
  std::string out(text.size(), '\0');
  char* p = out.data();
  DecodeUtf8Forgiving(text, [&](std::uint32_t v) {
    if (v == 0xFEFF || v == 0xFFFE) return;  // marks are dropped, as BuiltinDecode does
    // Values above U+FFFF keep their low 16 bits, as in BuiltinDecode: U+1F600 is looked up as
    // U+F600. A negative Encode result means the set has no byte for the unit.
    const auto unit = static_cast<char16_t>(v & 0xFFFF);
    const int byte = coder.Encode(unit);
    if (byte >= 0) {
      *p++ = static_cast<char>(byte);
    } else if (underscore) {
      *p++ = '_';
    }
  });
  out.resize(static_cast<size_t>(p - out.data()));
  return out;
}

}  // namespace

std::optional<std::string> BuiltinDirect(std::string_view text, TMimeCharset from, TMimeCharset to,
                                         TTransliteration translit) {
  const UnitKind fromKind = LayoutOf(from).kind;
  const UnitKind toKind = LayoutOf(to).kind;
  if (fromKind == UnitKind::kSingleByte && toKind == UnitKind::kUtf8) {
    return SingleByteToUtf8(text, from);
  }
  if (fromKind == UnitKind::kUtf8 && toKind == UnitKind::kSingleByte) {
    return Utf8ToSingleByte(text, to, translit);
  }
  return std::nullopt;
}

}  // namespace kurno::mime
