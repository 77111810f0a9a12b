/*
 * Table-driven tests of ConvertText, run through both the system coder and the built-in coder.
 * Each row gives the input bytes in hex, the source and target sets, the transliteration mode, the
 * expected bytes, and which coders it applies to. Further tests check that the two coders agree on
 * Windows-1252 and that text survives a round trip through wide, seven-bit and single-byte sets.
 * Others check that a ten-megabyte input comes back whole and that every byte value in every set
 * converts without rejection. Inputs go through Bytes and results through Hex, so failures show
 * readable byte lists.
 */
#include <gtest/gtest.h>

#include <string>

#include "bytes.h"
#include "coder_scope.h"
#include "mail/charsets/charsets.h"

namespace kurno::mime {
namespace {

using C = TMimeCharset;
using testing::Bytes;
using testing::Coder;
using testing::CoderName;
using testing::CoderScope;
using testing::Hex;
constexpr auto kYes = TTransliteration::kYes;
constexpr auto kNo = TTransliteration::kNo;

// Which coder a case describes: some results are the built-in coder's own
// (its "_", its tables, its forgiving UTF-8), others the system's (iconv or
// the Windows code pages, which agree on these). What only one system does
// is in iconv_test.cpp and codepage_test.cpp.
enum Which { kBoth, kBuiltinOnly, kSystemOnly };

// One row of kCases: label also becomes the test's name, and input and expected are hex text for
// Bytes.
struct ConvertCase {
  const char* label;
  const char* input;  // hex
  C from;
  C to;
  TTransliteration translit;
  const char* expected;  // hex
  Which which;
};

// Rows cover single-byte and same-set conversions, transliteration, wide sets and their marks, and
// malformed UTF-8 read by the built-in coder. They also cover UTF-7 in both variants, the
// single-byte tables, and sets only the system coder handles. A kBuiltinOnly row records the
// built-in coder's own answer.
const ConvertCase kCases[] = {
    {"cp1252 acao to utf-8", "61 E7 E3 6F", C::CP1252, C::UTF_8, kYes, "61 C3 A7 C3 A3 6F", kBoth},
    {"utf-8 acao to cp1252", "61 C3 A7 C3 A3 6F", C::UTF_8, C::CP1252, kYes, "61 E7 E3 6F", kBoth},
    {"euro utf-8 to cp1252", "E2 82 AC", C::UTF_8, C::CP1252, kYes, "80", kBoth},
    {"same set keeps the mark", "EF BB BF 61", C::UTF_8, C::UTF_8, kYes, "EF BB BF 61", kBoth},
    {"same set keeps odd bytes", "FF FE 41", C::UCS_2, C::UCS_2, kYes, "FF FE 41", kBoth},
    {"utf-8 mark dropped into cp1252", "EF BB BF 61", C::UTF_8, C::CP1252, kYes, "61", kBoth},
    {"empty text", "", C::CP1252, C::UTF_8, kYes, "", kBoth},
    {"euro to latin-1 with translit", "E2 82 AC", C::UTF_8, C::ISO_8859_1, kYes, "5F",
     kBuiltinOnly},
    {"euro to latin-1 without translit", "E2 82 AC", C::UTF_8, C::ISO_8859_1, kNo, "", kBoth},
    {"cyrillic to latin-1 with translit", "41 D0 96 42", C::UTF_8, C::ISO_8859_1, kYes, "41 5F 42",
     kBuiltinOnly},
    {"cp1252 undefined 0x81 decodes to FFFD", "81", C::CP1252, C::UTF_8, kYes, "EF BF BD",
     kBuiltinOnly},
    {"FFFD encodes to first undefined cp1252 slot", "EF BF BD", C::UTF_8, C::CP1252, kYes, "81",
     kBuiltinOnly},
    {"ucs-2 big-endian", "00 41 00 E7", C::UCS_2, C::UTF_8, kYes, "41 C3 A7", kBoth},
    {"ucs-2 reversed mark swaps byte order", "FF FE 41 00 42 00", C::UCS_2, C::UTF_8, kYes, "41 42",
     kBoth},
    {"ucs-2 mark inside the text is dropped", "00 41 FE FF 00 42", C::UCS_2, C::UTF_8, kYes,
     "41 42", kBoth},
    {"ucs-2le", "41 00 E7 00", C::UCS_2LE, C::UTF_8, kYes, "41 C3 A7", kBoth},
    {"ucs-2le odd trailing byte", "41 00 E7", C::UCS_2LE, C::UTF_8, kYes, "41", kBoth},
    {"utf-8 to ucs-2", "41 C3 A7", C::UTF_8, C::UCS_2, kYes, "00 41 00 E7", kBoth},
    {"utf-8 to ucs-2le", "41 C3 A7", C::UTF_8, C::UCS_2LE, kYes, "41 00 E7 00", kBoth},
    {"utf-8 to ucs-4", "41 C3 A7", C::UTF_8, C::UCS_4, kYes, "00 00 00 41 00 00 00 E7", kBoth},
    {"utf-8 to ucs-4le", "41", C::UTF_8, C::UCS_4LE, kYes, "41 00 00 00", kBoth},
    {"ucs-4le mark dropped", "FF FE 00 00 41 00 00 00", C::UCS_4LE, C::UTF_8, kYes, "41",
     kBuiltinOnly},
    {"ucs-4 read with a little-endian mark", "FF FE 00 00 41 00 00 00", C::UCS_4, C::UTF_8, kYes,
     "41", kBoth},
    {"utf-16 big-endian without mark", "41", C::UTF_8, C::UTF_16, kYes, "00 41", kBuiltinOnly},
    {"utf-16le", "41 C3 A7", C::UTF_8, C::UTF_16LE, kYes, "41 00 E7 00", kBoth},
    {"utf-32le", "41", C::UTF_8, C::UTF_32LE, kYes, "41 00 00 00", kBoth},
    {"utf-16 surrogates written one by one", "D8 3D DE 00", C::UTF_16, C::UTF_8, kYes,
     "ED A0 BD ED B8 80", kBuiltinOnly},
    {"unpaired surrogate kept by the built-in coder", "3D D8 41 00", C::UTF_16LE, C::UTF_8, kYes,
     "ED A0 BD 41", kBuiltinOnly},
    {"value outside the enumeration reads as latin-1", "E7", static_cast<C>(150), C::UTF_8, kYes,
     "C3 A7", kBoth},
    {"value outside the enumeration writes as latin-1", "C3 A7", C::UTF_8, static_cast<C>(200),
     kYes, "E7", kBoth},
    {"code point above FFFF keeps its low 16 bits", "F0 9F 98 80", C::UTF_8, C::UCS_2, kYes,
     "F6 00", kBuiltinOnly},
    {"utf-8 stray continuation byte", "80 41", C::UTF_8, C::UCS_2, kYes, "00 00 00 41",
     kBuiltinOnly},
    {"utf-8 lone lead byte", "C3", C::UTF_8, C::UCS_2, kYes, "00 03", kBuiltinOnly},
    {"utf-8 FF starts a character of value 0", "FF BF 41", C::UTF_8, C::UCS_2, kYes, "00 3F 00 41",
     kBuiltinOnly},
    {"utf-8 truncated sequence", "E2 82", C::UTF_8, C::UCS_2, kYes, "00 82", kBuiltinOnly},
    {"utf-8 extra continuation bytes", "C3 A7 A7", C::UTF_8, C::UCS_2, kYes, "39 E7", kBuiltinOnly},
    {"utf-8 FFFE is dropped, not a swap", "EF BF BE 41", C::UTF_8, C::UCS_2, kYes, "00 41",
     kBuiltinOnly},
    {"utf-7 rfc 2152 smiley", "48 69 20 4D 6F 6D 20 2D E2 98 BA 2D 21", C::UTF_8, C::UTF_7, kYes,
     "48 69 20 4D 6F 6D 20 2D 2B 4A 6A 6F 2D 2D 21", kBoth},
    {"utf-7 shift character is coded", "2B", C::UTF_8, C::UTF_7, kYes, "2B 41 43 73 2D", kBoth},
    {"utf-7 decode", "41 2B 49 6D 49 44 6B 51 2E", C::UTF_7, C::UTF_8, kYes, "41 E2 89 A2 CE 91 2E",
     kBoth},
    {"utf-7 plus minus", "2B 2D", C::UTF_7, C::UTF_8, kYes, "2B", kBoth},
    {"utf-7 run closed by end of text", "2B 4A 6A 6F", C::UTF_7, C::UTF_8, kYes, "E2 98 BA", kBoth},
    {"utf-7 truncated run", "41 2B 4A 6A", C::UTF_7, C::UTF_8, kYes, "41", kBoth},
    {"utf-7 japanese", "2B 5A 65 56 6E 4C 49 71 65 2D", C::UTF_7, C::UTF_8, kYes,
     "E6 97 A5 E6 9C AC E8 AA 9E", kBoth},
    {"modified utf-7 decode", "26 55 2C 42 54 46 77 2D", C::UTF_7mod, C::UTF_8, kYes,
     "E5 8F B0 E5 8C 97", kBoth},
    {"modified utf-7 encode", "E5 8F B0 E5 8C 97", C::UTF_8, C::UTF_7mod, kYes,
     "26 55 2C 42 54 46 77 2D", kBoth},
    {"modified utf-7 ampersand minus", "26 2D", C::UTF_7mod, C::UTF_8, kYes, "26", kBoth},
    {"modified utf-7 ampersand coded", "26", C::UTF_8, C::UTF_7mod, kYes, "26 41 43 59 2D", kBoth},
    {"utf-7 to modified utf-7", "2B 41 4F 6B 2D", C::UTF_7, C::UTF_7mod, kYes, "26 41 4F 6B 2D",
     kBoth},
    {"iso-8859-7 1987 lacks the euro", "A4", C::ISO_8859_7, C::UTF_8, kYes, "EF BF BD",
     kBuiltinOnly},
    {"iso-8859-7 alpha", "E1", C::ISO_8859_7, C::UTF_8, kYes, "CE B1", kBoth},
    {"cp895 positions", "80 AD E1 F9", C::CP895, C::UTF_8, kYes, "C4 8C C2 A7 CE B2 C2 B7",
     kBuiltinOnly},
    {"cp895 from utf-8", "C5 99", C::UTF_8, C::CP895, kYes, "A9", kBuiltinOnly},
    {"cp1255 last letter not held back", "E0", C::CP1255, C::UTF_8, kYes, "D7 90", kBoth},
    {"cp1258 last letter not held back", "61 41", C::CP1258, C::UTF_8, kYes, "61 41", kBoth},
    {"koi8-r", "C1", C::KOI8_R, C::UTF_8, kYes, "D0 B0", kBoth},
    {"cp852", "87", C::CP852, C::UTF_8, kYes, "C3 A7", kBoth},
    {"set without a table reads as latin-1", "80", C::CP866, C::UTF_8, kYes, "C2 80", kBuiltinOnly},
    {"cp866 through the system coder", "80", C::CP866, C::UTF_8, kYes, "D0 90", kSystemOnly},
    {"iso-2022-jp ends in the initial shift", "E3 81 82", C::UTF_8, C::ISO_2022_JP, kYes,
     "1B 24 42 24 22 1B 28 42", kSystemOnly},
    {"shift-jis", "E6 97 A5", C::UTF_8, C::SHIFT_JIS, kYes, "93 FA", kSystemOnly},
};

// Parameterised fixture: each row of kCases becomes one test.
class ConvertTextTest : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertTextTest, GivesTheBytes) {
  const ConvertCase& c = GetParam();
  for (Coder coder : {Coder::kSystem, Coder::kBuiltin}) {
    // kBuiltinOnly rows skip the system coder and kSystemOnly rows skip the built-in one; kBoth
    // rows run twice against the same expected bytes.
    if (c.which == kBuiltinOnly && coder == Coder::kSystem) continue;
    if (c.which == kSystemOnly && coder == Coder::kBuiltin) continue;
    // Created inside the loop, so one coder's scope ends and restores the default before the next
    // begins.
    CoderScope scope(coder);
    // Failures name the coder as well as the row's label.
    SCOPED_TRACE(CoderName(coder));
    EXPECT_EQ(Hex(ConvertText(Bytes(c.input), c.from, c.to, c.translit)), Hex(Bytes(c.expected)))
        << c.label;
  }
}

// gtest accepts only letters, digits and underscores in test names, so every other character of a
// label becomes '_'. For example, "utf-8 to ucs-2" becomes "utf_8_to_ucs_2". Two labels that map
// to the same name would be rejected by gtest as duplicates.
INSTANTIATE_TEST_SUITE_P(Cases, ConvertTextTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ConvertCase>& info) {
                           std::string name;
                           for (const char* p = info.param.label; *p; ++p) {
                             const char ch = *p;
                             const bool alnum = (ch >= 'a' && ch <= 'z') ||
                                                (ch >= 'A' && ch <= 'Z') ||
                                                (ch >= '0' && ch <= '9');
                             name.push_back(alnum ? ch : '_');
                           }
                           return name;
                         });

// Both coders agree on every byte of Windows-1252 that the set defines.
TEST(ConvertTextAgreementTest, Cp1252ToUtf8ByIconvAndBuiltin) {
  // Each of the 256 byte values is converted alone, so a failure names the byte.
  for (int b = 0; b < 256; ++b) {
    // Skips the five bytes the set leaves undefined, where the built-in coder gives its own
    // replacement (see the 0x81 row in kCases).
    if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) continue;
    const std::string in(1, static_cast<char>(b));
    std::string viaIconv;
    {
      // Inside its own block, this scope ends before the built-in scope is set.
      CoderScope scope(Coder::kSystem);
      viaIconv = ConvertText(in, C::CP1252, C::UTF_8);
    }
    // Lives to the end of the iteration, where it restores the default coder.
    CoderScope scope(Coder::kBuiltin);
    EXPECT_EQ(Hex(ConvertText(in, C::CP1252, C::UTF_8)), Hex(viaIconv)) << "byte " << b;
  }
}

// Text that fits the target survives the way there and back in every pair
// of sets both coders handle alike.
TEST(ConvertTextRoundTripTest, PortugueseThroughWideAndSevenBitSets) {
  // The text mixes ASCII, accented letters, both UTF-7 shift characters '+' and '&', and a euro
  // sign. Each set in the list below must hold all of them for the trip to be lossless.
  const std::string text = "Pre\xC3\xA7o da a\xC3\xA7\xC3\xA3o: 10 + 5 & \xE2\x82\xAC 3";
  for (Coder coder : {Coder::kSystem, Coder::kBuiltin}) {
    CoderScope scope(coder);
    // Latin-1 would lose the euro, as the table's rows show, so it is not listed.
    for (C via : {C::UCS_2, C::UCS_2LE, C::UCS_4, C::UCS_4LE, C::UTF_7, C::UTF_7mod, C::UTF_16LE,
                  C::UTF_32LE, C::CP1252, C::ISO_8859_15}) {
      const std::string there = ConvertText(text, C::UTF_8, via);
      EXPECT_EQ(Hex(ConvertText(there, via, C::UTF_8)), Hex(text))
          << CoderName(coder) << " via " << CharsetName(via);
    }
  }
}

// Ten megabytes without a line break, half of it accented: the output of
// both coders is complete (iconv's room grows several times on the way).
TEST(ConvertTextLargeTest, TenMegabytesComeBackWhole) {
  std::string cp1252;
  while (cp1252.size() < (10u << 20)) cp1252 += "a\xE7\xE3o ";
  for (Coder coder : {Coder::kSystem, Coder::kBuiltin}) {
    CoderScope scope(coder);
    const std::string utf8 = ConvertText(cp1252, C::CP1252, C::UTF_8);
    // Each piece has two bytes above 0x7F that take two bytes each in UTF-8, so 5 bytes become 7
    // and the expected size is 2097152 × 7 = 14680064.
    EXPECT_EQ(utf8.size(), cp1252.size() / 5 * 7) << CoderName(coder);
    // Compared with == rather than through Hex, which would build strings about three times the
    // size.
    EXPECT_TRUE(ConvertText(utf8, C::UTF_8, C::CP1252) == cp1252) << CoderName(coder);
  }
}

// Conversions from outside data never reject it and never read past it:
// every byte value in every set (the sanitizers watch the reads).
TEST(ConvertTextRobustnessTest, AllBytesFromEverySet) {
  std::string all;
  // One string holding every byte value from 0 to 255 in order.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  for (Coder coder : {Coder::kSystem, Coder::kBuiltin}) {
    CoderScope scope(coder);
    // Every ordinal below kMimeCharsetCount is read as a source set.
    for (int i = 0; i < kMimeCharsetCount; ++i) {
      const auto from = static_cast<C>(i);
      // For the 256 input bytes, the bound checked below is 768 bytes of UTF-8.
      const std::string utf8 = ConvertText(all, from, C::UTF_8);
      // The result is always UTF-8 that converts into UCS-2 without loss of
      // its length bound: at most three bytes for every unit.
      EXPECT_LE(utf8.size(), all.size() * 3) << CharsetName(from);
    }
  }
}

}  // namespace
}  // namespace kurno::mime
