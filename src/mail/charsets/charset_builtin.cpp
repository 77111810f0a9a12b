/*
 * Converts between bytes in a MIME charset and UTF-16 code units without outside libraries.
 * LayoutOf maps each charset to a unit layout (kind, width, byte order), and BuiltinDecode and
 * BuiltinEncode switch on its kind. Wide layouts go through ReadUnit and WriteUnit, single-byte
 * sets through SingleByteCoder, and UTF-8 and UTF-7 through their own coders. On decode,
 * byte-order marks (U+FEFF, U+FFFE) are dropped from the result.
 */
#include "mail/charsets/charset_builtin.h"

#include <cstdint>

#include "mail/charsets/charset_tables.h"
#include "mail/charsets/charset_utf7.h"
#include "mail/charsets/charset_utf8.h"

namespace kurno::mime {
namespace {

using C = TMimeCharset;

// One row of kLayouts; LayoutOf scans the rows in order and returns the first match.
struct LayoutEntry {
  TMimeCharset charset;
  UnitLayout layout;
};

// Every set not listed is one byte per character. UTF-16 and UTF-32 are
// fixed-width here too: read one byte per character they would come out as
// Latin-1 noise.
constexpr LayoutEntry kLayouts[] = {
    {C::UCS_2, {UnitKind::kWide, 2, false}},
    {C::UCS_4, {UnitKind::kWide, 4, false}},
    {C::UTF_8, {UnitKind::kUtf8, 4, false}},
    {C::UTF_7, {UnitKind::kUtf7, 2, false}},
    {C::UTF_7mod, {UnitKind::kUtf7Modified, 2, false}},
    {C::UCS_2LE, {UnitKind::kWide, 2, true}},
    {C::UCS_4LE, {UnitKind::kWide, 4, true}},
    {C::UTF_16, {UnitKind::kWide, 2, false}},
    {C::UTF_16LE, {UnitKind::kWide, 2, true}},
    {C::UTF_32, {UnitKind::kWide, 4, false}},
    {C::UTF_32LE, {UnitKind::kWide, 4, true}},
};

constexpr std::uint32_t kByteOrderMark = 0xFEFF;
constexpr std::uint32_t kSwappedMark = 0xFFFE;
// A 4-byte unit equal to this or to kSwappedMark is read as a mark in the opposite byte order.
constexpr std::uint32_t kSwappedMark32 = 0xFFFE0000;  // FF FE 00 00 read big-endian

// Appends one decoded unit unless it is a byte-order mark.
inline void PutUnit(std::u16string& out, std::uint32_t value) {
  // Only the low 16 bits are kept, so a 4-byte unit above 0xFFFF loses its upper half.
  if (value == kByteOrderMark || value == kSwappedMark) return;
  out.push_back(static_cast<char16_t>(value & 0xFFFF));
}

// Builds the value most significant byte first; little-endian reads the bytes back to front. Bytes
// 12 34 give 0x1234 big-endian and 0x3412 little-endian.
std::uint32_t ReadUnit(const unsigned char* p, int width, bool littleEndian) {
  std::uint32_t v = 0;
  for (int k = 0; k < width; ++k) {
    const int index = littleEndian ? width - 1 - k : k;
    v = (v << 8) | p[index];
  }
  return v;
}

void DecodeWide(std::string_view text, UnitLayout layout, std::u16string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  // Trailing bytes that do not fill a whole unit are ignored: 5 bytes at width 2 give 2 units.
  const size_t units = text.size() / static_cast<size_t>(layout.width);
  out.reserve(units);
  bool littleEndian = layout.littleEndian;
  for (size_t u = 0; u < units; ++u, p += layout.width) {
    const std::uint32_t v = ReadUnit(p, layout.width, littleEndian);
    // A swapped mark flips the byte order for the rest of the text and is not output. Big-endian
    // bytes FF FE 41 00 read 0xFFFE, switch to little-endian, then 0x0041.
    if (v == kSwappedMark || (layout.width == 4 && v == kSwappedMark32)) {
      littleEndian = !littleEndian;
      continue;
    }
    PutUnit(out, v);
  }
}

// Takes bytes from the low end of the value. For U+00E9 at width 2 this gives 00 E9 big-endian and
// E9 00 little-endian; at width 4 the upper bytes are zero.
void WriteUnit(std::string& out, char16_t unit, int width, bool littleEndian) {
  char bytes[4];
  std::uint32_t v = unit;
  for (int k = width - 1; k >= 0; --k) {
    bytes[littleEndian ? width - 1 - k : k] = static_cast<char>(v & 0xFF);
    v >>= 8;
  }
  out.append(bytes, static_cast<size_t>(width));
}

std::string EncodeSingleByte(std::u16string_view units, TMimeCharset to, TTransliteration t) {
  const SingleByteCoder coder(to);
  // Each unit yields at most one byte, so the unit count is an upper bound; the buffer is trimmed
  // afterwards.
  std::string out(units.size(), '\0');
  char* p = out.data();
  for (char16_t unit : units) {
    if (unit < 0x80) {
      *p++ = static_cast<char>(unit);
      continue;
    }
    const int byte = coder.Encode(unit);
    // A character the set cannot hold becomes '_' when transliterating and is dropped otherwise.
    if (byte >= 0) {
      *p++ = static_cast<char>(byte);
    } else if (t == TTransliteration::kYes) {
      *p++ = '_';
    }
  }
  out.resize(static_cast<size_t>(p - out.data()));
  return out;
}

std::string EncodeUtf8(std::u16string_view units) {
  size_t size = 0;
  // The first pass sizes the output exactly: U+0041 takes 1 byte, U+00E9 takes 2, and U+20AC takes
  // 3.
  for (char16_t u : units) size += u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
  std::string out(size, '\0');
  char* p = out.data();
  for (char16_t u : units) p = WriteUtf8Unit(p, u);
  return out;
}

}  // namespace

UnitLayout LayoutOf(TMimeCharset charset) {
  for (const LayoutEntry& e : kLayouts) {
    if (e.charset == charset) return e.layout;
  }
  return {UnitKind::kSingleByte, 1, false};
}

std::u16string BuiltinDecode(std::string_view text, TMimeCharset from) {
  const UnitLayout layout = LayoutOf(from);
  std::u16string out;
  switch (layout.kind) {
    case UnitKind::kUtf8:
      // UTF-8 has no byte order: U+FFFE is a stray mark, dropped, not a swap.
      // Never more characters than bytes: write into that room, then trim.
      out.resize(text.size());
      {
        char16_t* p = out.data();
        // The decoder passes each value to this callback; marks are skipped and the pointer only
        // moves forward.
        DecodeUtf8Forgiving(text, [&p](std::uint32_t v) {
          if (v != kByteOrderMark && v != kSwappedMark) *p++ = static_cast<char16_t>(v & 0xFFFF);
        });
        out.resize(static_cast<size_t>(p - out.data()));
      }
      break;
    case UnitKind::kUtf7:
    case UnitKind::kUtf7Modified: {
      const auto variant =
          layout.kind == UnitKind::kUtf7 ? Utf7Variant::kStandard : Utf7Variant::kModified;
      std::u16string raw = DecodeUtf7(text, variant);
      out.reserve(raw.size());
      for (char16_t u : raw) PutUnit(out, u);
      break;
    }
    case UnitKind::kWide:
      DecodeWide(text, layout, out);
      break;
    case UnitKind::kSingleByte: {
      // A table of all 256 bytes keeps the loop free of branches.
      const SingleByteCoder coder(from);
      // Each byte maps through a 256-entry table, so there is one output unit per input byte.
      char16_t all[256];
      for (int b = 0; b < 256; ++b) all[b] = coder.Decode(static_cast<unsigned char>(b));
      out.resize(text.size());
      char16_t* p = out.data();
      for (unsigned char b : text) *p++ = all[b];
      break;
    }
  }
  return out;
}

std::string BuiltinEncode(std::u16string_view units, TMimeCharset to, TTransliteration translit) {
  const UnitLayout layout = LayoutOf(to);
  switch (layout.kind) {
    case UnitKind::kUtf8:
      return EncodeUtf8(units);
    case UnitKind::kUtf7:
      return EncodeUtf7(units, Utf7Variant::kStandard);
    case UnitKind::kUtf7Modified:
      return EncodeUtf7(units, Utf7Variant::kModified);
    case UnitKind::kWide: {
      std::string out;
      out.reserve(units.size() * static_cast<size_t>(layout.width));
      for (char16_t u : units) WriteUnit(out, u, layout.width, layout.littleEndian);
      return out;
    }
    // Single-byte sets leave the switch and are handled by the shared return below.
    case UnitKind::kSingleByte:
      break;
  }
  return EncodeSingleByte(units, to, translit);
}

}  // namespace kurno::mime
