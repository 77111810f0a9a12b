/*
 * Checks the two-way mapping between charset values and their textual names, against the
 * hand-written kWritten list kept in enumeration order. CharsetName gives each value its header
 * name and falls back to "ISO-8859-1" outside the enumeration. CharsetFromName reads names back,
 * ignoring case, and falls back to ISO_8859_1 for anything it does not know. CharsetNameTable
 * supplies rows of space-separated upper-case aliases, each alias in exactly one row. The tests
 * share no state beyond the constant kWritten array.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "mail/charsets/charset_names.h"
#include "mail/charsets/charsets.h"

namespace kurno::mime {
namespace {

using C = TMimeCharset;

// The names written in headers, by ordinal.
const char* const kWritten[kMimeCharsetCount] = {"ISO-8859-1",
                                                 "ISO-8859-2",
                                                 "ISO-8859-3",
                                                 "ISO-8859-4",
                                                 "ISO-8859-5",
                                                 "ISO-8859-6",
                                                 "ISO-8859-7",
                                                 "ISO-8859-8",
                                                 "ISO-8859-9",
                                                 "ISO-8859-10",
                                                 "ISO-8859-13",
                                                 "ISO-8859-14",
                                                 "ISO-8859-15",
                                                 "WINDOWS-1250",
                                                 "WINDOWS-1251",
                                                 "WINDOWS-1252",
                                                 "WINDOWS-1253",
                                                 "WINDOWS-1254",
                                                 "WINDOWS-1255",
                                                 "WINDOWS-1256",
                                                 "WINDOWS-1257",
                                                 "WINDOWS-1258",
                                                 "KOI8-R",
                                                 "CP-895",
                                                 "852",
                                                 "ISO-10646-UCS-2",
                                                 "ISO-10646-UCS-4",
                                                 "UTF-8",
                                                 "UNICODE-1-1-UTF-7",
                                                 "mUTF-7",
                                                 "UCS-2LE",
                                                 "UCS-4LE",
                                                 "UTF-16",
                                                 "UTF-16LE",
                                                 "UTF-32",
                                                 "UTF-32LE",
                                                 "C99",
                                                 "JAVA",
                                                 "ISO-8859-16",
                                                 "KOI8-U",
                                                 "KOI8-RU",
                                                 "862",
                                                 "866",
                                                 "MAC",
                                                 "MACCENTRALEUROPE",
                                                 "MACICELAND",
                                                 "MACCROATIAN",
                                                 "MACROMANIA",
                                                 "MACCYRILLIC",
                                                 "MACUKRAINE",
                                                 "MACGREEK",
                                                 "MACTURKISH",
                                                 "MACHEBREW",
                                                 "MACARABIC",
                                                 "MACTHAI",
                                                 "HP-ROMAN8",
                                                 "NEXTSTEP",
                                                 "ARMSCII-8",
                                                 "GEORGIAN-ACADEMY",
                                                 "GEORGIAN-PS",
                                                 "KOI8-T",
                                                 "MULELAO-1",
                                                 "CP1133",
                                                 "TIS-620",
                                                 "CP874",
                                                 "VISCII",
                                                 "TCVN",
                                                 "ISO-IR-14",
                                                 "JISX0201-1976",
                                                 "ISO-IR-87",
                                                 "ISO-IR-159",
                                                 "CN",
                                                 "CHINESE",
                                                 "CN-GB-ISOIR165",
                                                 "ISO-IR-149",
                                                 "EUC-JP",
                                                 "SHIFT-JIS",
                                                 "CP932",
                                                 "ISO-2022-JP",
                                                 "ISO-2022-JP-1",
                                                 "ISO-2022-JP-2",
                                                 "CN-GB",
                                                 "CP936",
                                                 "GB18030",
                                                 "ISO-2022-CN",
                                                 "ISO-2022-CN-EXT",
                                                 "HZ",
                                                 "EUC-TW",
                                                 "BIG5",
                                                 "CP950",
                                                 "BIG5-HKSCS",
                                                 "EUC-KR",
                                                 "CP949",
                                                 "CP1361",
                                                 "ISO-2022-KR",
                                                 "CP737",
                                                 "CP775",
                                                 "CP853",
                                                 "855",
                                                 "857",
                                                 "CP858",
                                                 "860",
                                                 "861",
                                                 "863",
                                                 "CP864",
                                                 "865",
                                                 "869",
                                                 "CP1125"};

// kWritten is indexed by ordinal, so its entries must follow the enumeration's order exactly. For
// example, position 15 must be "WINDOWS-1252" and position 27 "UTF-8"; inserting a value anywhere
// shifts every later comparison.
TEST(CharsetNameTest, EveryValueHasItsWrittenName) {
  for (int i = 0; i < kMimeCharsetCount; ++i) {
    EXPECT_EQ(CharsetName(static_cast<C>(i)), kWritten[i]) << "ordinal " << i;
  }
}

// Both the first ordinal past the end (kMimeCharsetCount) and a far value such as 255 give the
// Latin-1 name rather than an empty string or a failure.
TEST(CharsetNameTest, ValueOutsideTheEnumerationIsWrittenAsLatin1) {
  EXPECT_EQ(CharsetName(static_cast<C>(kMimeCharsetCount)), "ISO-8859-1");
  EXPECT_EQ(CharsetName(static_cast<C>(255)), "ISO-8859-1");
}

// Every written name must resolve back to its own value, including "CP-895", "852" and "mUTF-7". A
// written name that two values shared, or one that fell through to the ISO_8859_1 fallback, would
// fail here for every value except ISO_8859_1 itself.
TEST(CharsetNameTest, EveryWrittenNameLeadsBackToItsValue) {
  for (int i = 0; i < kMimeCharsetCount; ++i) {
    const auto value = static_cast<C>(i);
    EXPECT_EQ(CharsetFromName(CharsetName(value)), value) << CharsetName(value);
  }
}

// Each row's names field is a single string of aliases separated by single spaces. The checks on
// leading, trailing and doubled spaces guarantee that the split loop below never yields an empty
// word.
TEST(CharsetNameTableTest, HasItsRowsAndEachNameOnce) {
  const auto table = CharsetNameTable();
  EXPECT_EQ(table.size(), 113u);
  std::set<std::string> seen;
  for (const CharsetNameEntry& e : table) {
    ASSERT_FALSE(e.names.empty());
    EXPECT_NE(e.names.front(), ' ');
    EXPECT_NE(e.names.back(), ' ');
    EXPECT_EQ(e.names.find("  "), std::string_view::npos) << e.names;
    size_t start = 0;
    // The loop condition `<=` is needed so that the last word, which has no space after it, is
    // still read. For example, with "A B", the first word ends at 1 and start becomes 2. The
    // search then returns npos, so end becomes 2 and the word is "B". Start becomes 3, which is
    // past the size, and the loop stops.
    while (start <= e.names.size()) {
      size_t end = e.names.find(' ', start);
      if (end == std::string_view::npos) end = e.names.size();
      const std::string word(e.names.substr(start, end - start));
      // Stored aliases must have no lowercase ASCII letters. The lookup cases below still expect
      // lower- and mixed-case inputs such as "latin1" and "Utf-8" to find them.
      for (char c : word) EXPECT_FALSE(c >= 'a' && c <= 'z') << word;
      // seen spans every row, so an alias may appear only once in the whole table, not merely once
      // per row. A repeat would let one name point at two sets.
      EXPECT_TRUE(seen.insert(word).second) << "twice: " << word;
      start = end + 1;
    }
  }
  // Only these two sets have no row of their own.
  std::set<C> withRow;
  // withRow holds distinct sets, and kMimeCharsetCount is 108 (the last ordinal, 107, is CP1125).
  // So 106 sets share the 113 rows, and some sets have more than one row. The two sets without a
  // row are the ones the lookup cases below find by what the name contains.
  for (const CharsetNameEntry& e : table) withRow.insert(e.charset);
  EXPECT_EQ(withRow.size(), static_cast<size_t>(kMimeCharsetCount - 2));
  EXPECT_EQ(withRow.count(C::CP895), 0u);
  EXPECT_EQ(withRow.count(C::UTF_7mod), 0u);
}

// One lookup input paired with the set CharsetFromName must return for it.
struct FromNameCase {
  const char* name;
  C expected;
};

// Parameterised, so each name runs and reports as its own test case.
class CharsetFromNameTest : public ::testing::TestWithParam<FromNameCase> {};

TEST_P(CharsetFromNameTest, FindsTheSet) {
  EXPECT_EQ(CharsetFromName(GetParam().name), GetParam().expected) << GetParam().name;
}

// An unknown name, an empty name, and names of sets the enumeration lacks (cp850, us-ascii, cp437)
// all give ISO_8859_1, so that result alone does not show whether the name was recognised.
// Big-endian spellings such as "ucs-2be", "utf-16be" and "utf-32be" map to the values without an
// LE suffix.
INSTANTIATE_TEST_SUITE_P(
    Names, CharsetFromNameTest,
    ::testing::Values(FromNameCase{"latin1", C::ISO_8859_1}, FromNameCase{"utf8", C::UTF_8},
                      FromNameCase{"Utf-8", C::UTF_8}, FromNameCase{"no-such-set", C::ISO_8859_1},
                      FromNameCase{"", C::ISO_8859_1}, FromNameCase{"cp850", C::ISO_8859_1},
                      FromNameCase{"us-ascii", C::ISO_8859_1}, FromNameCase{"cp437", C::ISO_8859_1},
                      FromNameCase{"windows-1252", C::CP1252}, FromNameCase{"ms-ansi", C::CP1252},
                      FromNameCase{"iso_8859-2:1987", C::ISO_8859_2},
                      FromNameCase{"csisolatincyrillic", C::ISO_8859_5},
                      FromNameCase{"ucs-2", C::UCS_2}, FromNameCase{"ucs-2be", C::UCS_2},
                      FromNameCase{"unicodebig", C::UCS_2}, FromNameCase{"ucs-4be", C::UCS_4},
                      FromNameCase{"utf-16be", C::UTF_16}, FromNameCase{"utf-16le", C::UTF_16LE},
                      FromNameCase{"utf-32be", C::UTF_32}, FromNameCase{"utf-32le", C::UTF_32LE},
                      FromNameCase{"utf-7", C::UTF_7}, FromNameCase{"koi8-u", C::KOI8_U},
                      FromNameCase{"gb2312", C::GB2312}, FromNameCase{"big5", C::BIG5},
                      FromNameCase{"shift_jis", C::SHIFT_JIS}, FromNameCase{"euc-kr", C::EUC_KR},
                      FromNameCase{"ibm852", C::CP852},
                      // Kamenicky and modified UTF-7 by what the name contains.
                      FromNameCase{"Kamenicky", C::CP895}, FromNameCase{"x-kamenicky", C::CP895},
                      FromNameCase{"cp895", C::CP895}, FromNameCase{"ibm-895", C::CP895},
                      FromNameCase{"mutf-7", C::UTF_7mod}, FromNameCase{"x-mUTF-7", C::UTF_7mod},
                      // Whole names only: a part of a name is no match.
                      FromNameCase{"KOI8", C::ISO_8859_1}, FromNameCase{"8859-2", C::ISO_8859_1},
                      FromNameCase{"ISO-8859-2 X", C::ISO_8859_1},
                      FromNameCase{"UTF", C::ISO_8859_1}));

}  // namespace
}  // namespace kurno::mime
