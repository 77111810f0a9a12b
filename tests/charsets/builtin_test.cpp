/*
 * Tests the built-in character set coder. They cover the single-byte tables and which byte
 * encoding picks, the unit layout reported for each set, and UTF-7 in its standard and modified
 * variants. They also check how the wide sets handle a partial trailing unit. A second block
 * checks that the one-pass BuiltinDirect conversion between UTF-8 and single-byte sets matches
 * decoding to 16-bit units and encoding them, and that other pairs have no one-pass form. Random
 * inputs come from fixed seeds, so every run draws the same cases.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "bytes.h"
#include "mail/charsets/charset_builtin.h"
#include "mail/charsets/charset_direct.h"
#include "mail/charsets/charset_tables.h"
#include "mail/charsets/charset_utf7.h"

namespace kurno::mime {
namespace {

using C = TMimeCharset;
using testing::Hex;

TEST(SingleByteTablesTest, Cp895FollowsCp437AfterItsOwnPositions) {
  const SingleByteCoder cp895(C::CP895);
  // Only the letter 'A' is compared: a Latin-1 coder is the reference for the ASCII range.
  const SingleByteCoder cp437table(C::ISO_8859_1);  // identity for the ASCII check
  EXPECT_EQ(cp895.Decode(0xAB), 0x0154);
  EXPECT_EQ(cp895.Decode(0xAC), 0x00BC);  // 437: one quarter
  EXPECT_EQ(cp895.Decode(0xB0), 0x2591);  // 437: light shade
  EXPECT_EQ(cp895.Decode(0xE0), 0x03B1);  // 437: alpha
  EXPECT_EQ(cp895.Decode(0xED), 0x2205);  // Kamenicky: empty set
  EXPECT_EQ(cp895.Decode(0xF8), 0x2218);
  EXPECT_EQ(cp895.Decode(0xFA), 0x2219);
  EXPECT_EQ(cp895.Decode(0xFF), 0x00A0);
  EXPECT_EQ(cp895.Decode('A'), cp437table.Decode('A'));
}

TEST(SingleByteCoderTest, EncodesToTheFirstPositionOfACodePoint) {
  const SingleByteCoder cp1252(C::CP1252);
  EXPECT_EQ(cp1252.Encode(0xFFFD), 0x81);  // first of the five undefined slots
  EXPECT_EQ(cp1252.Encode(0x20AC), 0x80);
  EXPECT_EQ(cp1252.Encode(0x0041), 0x41);
  // A code point the table lacks gives -1, not a substitute byte.
  EXPECT_EQ(cp1252.Encode(0x0416), -1);
  const SingleByteCoder other(static_cast<C>(200));  // outside the enumeration: Latin-1
  EXPECT_EQ(other.Decode(0xE7), 0x00E7);
}

struct LayoutCase {
  C charset;
  UnitKind kind;
  int width;
  bool littleEndian;
};

TEST(UnitLayoutTest, WidthsAndByteOrders) {
  const LayoutCase cases[] = {
      {C::UCS_2, UnitKind::kWide, 2, false},
      {C::UTF_7, UnitKind::kUtf7, 2, false},
      {C::UTF_7mod, UnitKind::kUtf7Modified, 2, false},
      {C::UCS_2LE, UnitKind::kWide, 2, true},
      {C::UCS_4, UnitKind::kWide, 4, false},
      {C::UTF_8, UnitKind::kUtf8, 4, false},
      {C::UCS_4LE, UnitKind::kWide, 4, true},
      {C::UTF_16, UnitKind::kWide, 2, false},
      {C::UTF_16LE, UnitKind::kWide, 2, true},
      {C::UTF_32, UnitKind::kWide, 4, false},
      {C::UTF_32LE, UnitKind::kWide, 4, true},
      {C::CP1252, UnitKind::kSingleByte, 1, false},
      {C::GB18030, UnitKind::kSingleByte, 1, false},
  };
  for (const LayoutCase& c : cases) {
    const UnitLayout l = LayoutOf(c.charset);
    // Each check streams the set's name, so a failure says which row broke.
    EXPECT_EQ(l.kind, c.kind) << CharsetName(c.charset);
    EXPECT_EQ(l.width, c.width) << CharsetName(c.charset);
    EXPECT_EQ(l.littleEndian, c.littleEndian) << CharsetName(c.charset);
  }
}

// Any sequence of units, surrogates and marks included, comes back from
// UTF-7 unchanged, in both variants.
TEST(Utf7Test, RandomUnitsRoundTrip) {
  // A fixed seed makes the 500 rounds identical on every run, so a failure can be replayed.
  std::mt19937 rng(7);
  const char16_t picks[] = {u'A',  u' ',   u'-',   u'+',   u'&',   u'/',   u',',   u'~',   u'\r',
                            u'\n', 0x00E9, 0x20AC, 0xD83D, 0xDE00, 0xFEFF, 0xFFFF, 0x0000, 0x007F};
  for (int round = 0; round < 500; ++round) {
    std::u16string units;
    // Lengths run from 0 to 39, so the empty sequence is among the cases.
    const int length = static_cast<int>(rng() % 40);
    for (int i = 0; i < length; ++i) {
      // About one unit in three is any 16-bit value, lone surrogates included. The rest come from
      // picks, which holds both variants' shift characters '+' and '&', the '-' that ends a run,
      // line breaks and surrogates.
      units.push_back(rng() % 3 == 0 ? static_cast<char16_t>(rng() & 0xFFFF)
                                     : picks[rng() % std::size(picks)]);
    }
    for (Utf7Variant v : {Utf7Variant::kStandard, Utf7Variant::kModified}) {
      const std::string coded = EncodeUtf7(units, v);
      // ASSERT ends the round at the first byte of 0x80 or more, before the round trip is
      // compared.
      for (unsigned char b : coded) ASSERT_LT(b, 0x80) << "UTF-7 is 7-bit";
      // The coded text is streamed so the failing input can be read.
      ASSERT_EQ(DecodeUtf7(coded, v), units) << coded;
    }
  }
}

TEST(Utf7Test, Rfc3501MailboxName) {
  const std::string coded = "~peter/mail/&U,BTFw-/&ZeVnLIqe-";
  const std::u16string units = DecodeUtf7(coded, Utf7Variant::kModified);
  EXPECT_EQ(units, u"~peter/mail/\u53F0\u5317/\u65E5\u672C\u8A9E");
  // Re-encoding must give back exactly the same bytes, which also checks where the encoder starts
  // and ends its runs.
  EXPECT_EQ(EncodeUtf7(units, Utf7Variant::kModified), coded);
}

TEST(BuiltinDecodeTest, WideSetsDropATrailingPartialUnit) {
  // Three bytes hold one big-endian unit plus one byte; the stray byte is dropped without a
  // replacement.
  EXPECT_EQ(BuiltinDecode(std::string("\x00\x41\x00", 3), C::UCS_2), u"A");
  // Six bytes for UCS-4 are one full unit and two left-over bytes.
  EXPECT_EQ(BuiltinDecode(std::string("\x00\x00\x00\x41\x00\x00", 6), C::UCS_4), u"A");
  // A single byte is less than one unit, so nothing is decoded.
  EXPECT_EQ(BuiltinDecode(std::string("\x41", 1), C::UCS_4LE), u"");
}

TEST(BuiltinEncodeTest, WideSetsWriteEveryUnit) {
  EXPECT_EQ(Hex(BuiltinEncode(u"A\u00E7", C::UCS_4LE, TTransliteration::kYes)),
            "41 00 00 00 E7 00 00 00");
  // A lone high surrogate is written on its own as a three-byte form, not rejected or replaced.
  EXPECT_EQ(
      Hex(BuiltinEncode(std::u16string(1, char16_t{0xD83D}), C::UTF_8, TTransliteration::kYes)),
      "ED A0 BD");
}

}  // namespace
}  // namespace kurno::mime

namespace kurno::mime {
namespace {

// The one-pass conversions give exactly what decoding to units and encoding
// them gives, on random bytes (invalid UTF-8 included) in several sets.
TEST(BuiltinDirectTest, SameResultAsDecodeThenEncode) {
  // Seed 11 makes the 300 rounds repeatable.
  std::mt19937 rng(11);
  const C singleByte[] = {C::CP1252, C::ISO_8859_1, C::ISO_8859_7,      C::CP895,
                          C::KOI8_R, C::CP866,      static_cast<C>(200)};
  // Valid sequences are mixed with a stray continuation byte, a byte no UTF-8 sequence starts
  // with, and a lead byte whose sequence the next piece may or may not complete.
  const std::string utf8Pieces[] = {
      "a",        "\xC3\xA7",         "\xE2\x82\xAC", "\xEF\xBB\xBF", "\xEF\xBF\xBE",
      "\xD0\x96", "\xF0\x9F\x98\x80", "\x80",         "\xFF",         "\xC3",
      " "};
  for (int round = 0; round < 300; ++round) {
    std::string raw;
    std::string utf8;
    const int length = static_cast<int>(rng() % 64);
    for (int i = 0; i < length; ++i) {
      // raw is any byte sequence, decoded from the single-byte set; utf8 is built in the same
      // round for the opposite direction.
      raw.push_back(static_cast<char>(rng() & 0xFF));
      utf8 += utf8Pieces[rng() % std::size(utf8Pieces)];
    }
    for (C set : singleByte) {
      // Both modes are compared, since a character the target lacks may be handled differently in
      // each.
      for (TTransliteration t : {TTransliteration::kYes, TTransliteration::kNo}) {
        const auto there = BuiltinDirect(raw, set, C::UTF_8, t);
        // Asserted first: every single-byte set paired with UTF-8 must have a one-pass form.
        ASSERT_TRUE(there.has_value());
        EXPECT_EQ(Hex(*there), Hex(BuiltinEncode(BuiltinDecode(raw, set), C::UTF_8, t)));
        const auto back = BuiltinDirect(utf8, C::UTF_8, set, t);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(Hex(*back), Hex(BuiltinEncode(BuiltinDecode(utf8, C::UTF_8), set, t)));
      }
    }
  }
}

TEST(BuiltinDirectTest, OtherPairsHaveNoOnePassForm) {
  // std::nullopt marks the pairs the one-pass path does not cover: a wide target, two single-byte
  // sets, and a UTF-7 source.
  EXPECT_FALSE(BuiltinDirect("a", C::UTF_8, C::UCS_2, TTransliteration::kYes).has_value());
  EXPECT_FALSE(BuiltinDirect("a", C::CP1252, C::ISO_8859_2, TTransliteration::kYes).has_value());
  EXPECT_FALSE(BuiltinDirect("a", C::UTF_7, C::UTF_8, TTransliteration::kYes).has_value());
}

}  // namespace
}  // namespace kurno::mime
