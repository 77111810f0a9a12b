// The system's coder on Windows: the code pages, with "?" (never a
// look-alike) for what a set lacks, and the built-in coder for the Unicode
// forms and the sets without a code page.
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
using testing::CoderScope;
using testing::Hex;
constexpr auto kYes = TTransliteration::kYes;
constexpr auto kNo = TTransliteration::kNo;

TEST(CodePageCoderTest, GivesTheBytes) {
  struct Case {
    const char* label;
    const char* input;  // hex
    C from;
    C to;
    TTransliteration translit;
    const char* expected;  // hex
  } cases[] = {
      {"euro to latin-1 becomes ?", "E2 82 AC", C::UTF_8, C::ISO_8859_1, kYes, "3F"},
      {"cyrillic to latin-1 becomes ?", "41 D0 96 42", C::UTF_8, C::ISO_8859_1, kYes, "41 3F 42"},
      // The system's best fit would write "A" for A with macron.
      {"no look-alike in cp1252", "41 C4 80 42", C::UTF_8, C::CP1252, kYes, "41 3F 42"},
      {"no look-alike, dropped without translit", "41 C4 80 42", C::UTF_8, C::CP1252, kNo, "41 42"},
      // ISO-2022-JP has no half-width katakana (a stateful code page would
      // write the full-width look-alike).
      {"half-width katakana to iso-2022-jp", "EF BD B1", C::UTF_8, C::ISO_2022_JP, kYes, "3F"},
      {"kana and euro to iso-2022-jp, the kana kept", "E3 81 82 E2 82 AC", C::UTF_8, C::ISO_2022_JP,
       kNo, "1B 24 42 24 22 1B 28 42"},
      {"iso-2022-jp decoded", "1B 24 42 24 22 1B 28 42 61", C::ISO_2022_JP, C::UTF_8, kYes,
       "E3 81 82 61"},
      {"iso-2022-jp roman set", "1B 28 4A 5C 7E 1B 28 42", C::ISO_2022_JP, C::UTF_8, kYes,
       "C2 A5 E2 80 BE"},
      {"iso-2022-jp text cannot carry an escape", "1B 41", C::UTF_8, C::ISO_2022_JP, kYes, "3F 41"},
      // UTF-8 is the built-in coder's on this side: its forgiving reading.
      {"utf-8 invalid byte", "41 FF 42", C::UTF_8, C::UCS_2, kYes, "00 41 00 00 00 42"},
  };
  CoderScope scope(Coder::kSystem);
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(ConvertText(Bytes(c.input), c.from, c.to, c.translit)), Hex(Bytes(c.expected)))
        << c.label;
  }
}

// A header word in a stateful set is converted piece by piece, and each
// piece must decode alone: it ends in the initial shift state.
TEST(CodePageCoderTest, EachIso2022JpPieceEndsInTheInitialShift) {
  CoderScope scope(Coder::kSystem);
  for (const char* piece : {"\xE3\x81\x82", "\xE6\x97\xA5\xE6\x9C\xAC", "a\xE3\x81\x82"}) {
    const std::string jis = ConvertText(piece, C::UTF_8, C::ISO_2022_JP);
    ASSERT_GE(jis.size(), 3u) << piece;
    EXPECT_EQ(Hex(jis.substr(jis.size() - 3)), "1B 28 42") << piece;
    EXPECT_EQ(ConvertText(jis, C::ISO_2022_JP, C::UTF_8), piece);
  }
}

}  // namespace
}  // namespace kurno::mime
