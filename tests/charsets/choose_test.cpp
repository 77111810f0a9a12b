/*
 * Tests ChooseCharset, which picks from candidate charsets the one expected for a given text,
 * under both the system coder and the built-in coder. Each case gives the text in UTF-8, the
 * candidates and the expected set. Its label records the rule being checked: the set keeping most
 * of the text wins, and a tie goes to the earliest by ordinal. An empty candidate set gives
 * Latin-1, and only the first 1024 bytes are weighed.
 */
#include <gtest/gtest.h>

#include <string>

#include "coder_scope.h"
#include "mail/charsets/charsets.h"

namespace kurno::mime {
namespace {

using C = TMimeCharset;
using testing::Coder;
using testing::CoderName;
using testing::CoderScope;

struct ChooseCase {
  const char* label;
  std::string text;  // UTF-8
  TMimeCharsetSet candidates;
  C expected;
};

const std::string kPortuguese = "Pre\xC3\xA7o da a\xC3\xA7\xC3\xA3o";
const std::string kRussian = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";  // Privet
const std::string kZhe = "\xD0\x96";                                              // Zhe
const std::string kCCedilla = "\xC3\xA7";
const std::string kATilde = "\xC3\xA3";

std::vector<ChooseCase> Cases() {
  const TMimeCharsetSet& preferred = PreferredHeaderCharsets();
  // Built on each call from PreferredHeaderCharsets. In the 1000-byte case, 1000 'a's plus the 12
  // bytes of kRussian stay within 1024. With 1024 'a's, the Cyrillic is never seen and the earlier
  // set wins.
  return {
      {"portuguese", kPortuguese, preferred, C::ISO_8859_1},
      {"ascii", "Hello", preferred, C::ISO_8859_1},
      {"russian takes the first set that carries it", kRussian, preferred, C::ISO_8859_5},
      // "ç ЖЖ": Latin-1 keeps 3 bytes, ISO-8859-5 keeps 5.
      {"most of the text wins", kCCedilla + " " + kZhe + kZhe, preferred, C::ISO_8859_5},
      // "çã Ж": Latin-1 and Latin-5 keep 5 bytes each; the earlier one wins.
      {"the earliest wins a tie", kCCedilla + kATilde + " " + kZhe, preferred, C::ISO_8859_1},
      {"empty set", kRussian, TMimeCharsetSet{}, C::ISO_8859_1},
      {"ordinal order, not the order of listing", kPortuguese,
       MakeCharsetSet({C::UTF_8, C::CP1252}), C::CP1252},
      {"only the first 1024 bytes count", std::string(1024, 'a') + kRussian,
       MakeCharsetSet({C::ISO_8859_2, C::KOI8_R}), C::ISO_8859_2},
      {"the 1024 bytes decide past that", std::string(1000, 'a') + kRussian,
       MakeCharsetSet({C::ISO_8859_2, C::KOI8_R}), C::KOI8_R},
  };
}

TEST(ChooseCharsetTest, PicksTheSet) {
  // Both coders must meet the same expectations; each scope restores the default coder when it
  // ends.
  for (Coder coder : {Coder::kSystem, Coder::kBuiltin}) {
    CoderScope scope(coder);
    for (const ChooseCase& c : Cases()) {
      EXPECT_EQ(ChooseCharset(c.text, C::UTF_8, c.candidates), c.expected)
          << c.label << " (" << CoderName(coder) << ")";
    }
  }
}

TEST(ChooseCharsetTest, TextHeldInASingleByteSet) {
  // The input is in Windows-1252, not UTF-8, so its set is passed as the source.
  const std::string cp1252 = "Pre\xE7o \x80";  // with the euro sign
  for (Coder coder : {Coder::kSystem, Coder::kBuiltin}) {
    CoderScope scope(coder);
    EXPECT_EQ(ChooseCharset(cp1252, C::CP1252, PreferredHeaderCharsets()), C::ISO_8859_1)
        << "no preferred set has the euro, Latin-1 keeps most" << CoderName(coder);
    // Adding ISO-8859-15 to the candidates is expected to change the choice away from Latin-1.
    EXPECT_EQ(ChooseCharset(cp1252, C::CP1252, MakeCharsetSet({C::ISO_8859_1, C::ISO_8859_15})),
              C::ISO_8859_15)
        << CoderName(coder);
  }
}

TEST(MakeCharsetSetTest, LeavesOutValuesOutsideTheEnumeration) {
  // The value 200 is left out, so only two bits are set.
  const TMimeCharsetSet set = MakeCharsetSet({C::UTF_8, static_cast<C>(200), C::CP1125});
  EXPECT_EQ(set.count(), 2u);
  EXPECT_TRUE(set.test(27));
  EXPECT_TRUE(set.test(107));
}

TEST(PreferredHeaderCharsetsTest, HoldsTheSixteenSets) {
  const TMimeCharsetSet expected =
      MakeCharsetSet({C::ISO_8859_1, C::ISO_8859_2, C::ISO_8859_3, C::ISO_8859_4, C::ISO_8859_5,
                      C::ISO_8859_6, C::ISO_8859_7, C::ISO_8859_8, C::ISO_8859_9, C::ISO_8859_10,
                      C::KOI8_R, C::KOI8_U, C::ISO_2022_JP, C::GB2312, C::EUC_TW, C::EUC_KR});
  // Set equality fails on a missing member and on an extra one alike.
  EXPECT_EQ(PreferredHeaderCharsets(), expected);
  EXPECT_EQ(PreferredHeaderCharsets().count(), 16u);
}

}  // namespace
}  // namespace kurno::mime
