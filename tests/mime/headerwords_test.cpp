/*
 * Checks how header text becomes RFC 2047 words: when a text needs encoding at all, how strict and
 * plain quoted-printable differ, which charset a word names, where long text is cut into words and
 * how addresses keep their display name. The expected strings show a blank written as "_" inside a
 * word, and words of at most 75 characters. A character the chosen word charset cannot hold is
 * replaced, and a megabyte of text still yields only short words.
 */
#include "mail/mime/headerwords.h"

#include <gtest/gtest.h>

#include "mail/mime/codecs.h"

namespace kurno::mime {
namespace {

TEST(MimeHeaderWords, NeedsHeaderEncodingOnControlsHighBytesAndSpecials) {
  const std::pair<std::string, bool> cases[] = {
      {"Nota fiscal de venda", false},
      {"under_score and blanks", false},
      {"a+b-c.d!#$%&'*{}|~^`", false},
      {"", false},
      {"Pre\xE7o", true},
      {"tab\there", true},
      {"del\x7F", true},
      {"say \"hi\"", true},
  };
  for (const auto& [text, needs] : cases) EXPECT_EQ(NeedsHeaderEncoding(text), needs) << text;
  // Each of these specials forces encoding even in pure ASCII text; '=' is among them.
  for (char c : std::string("(),/:;<=>?@[\\]")) {
    EXPECT_TRUE(NeedsHeaderEncoding(std::string("x") + c)) << c;
  }
}

TEST(MimeHeaderWords, StrictQuotedPrintableEscapesTheHeaderSpecials) {
  // The strict form escapes '_', the double quote, the specials, '=' and high bytes, but leaves
  // the blank as is.
  EXPECT_EQ(QuotedPrintableEncodeStrict("a_b \"c\"(),/:;<>?@[\\]=\xE9"),
            "a=5Fb =22c=22=28=29=2C=2F=3A=3B=3C=3E=3F=40=5B=5C=5D=3D=E9");
  // The plain form escapes only '=' and the high byte of this input.
  EXPECT_EQ(QuotedPrintableEncode("a_b \"c\"(),/:;<>?@[\\]=\xE9"), "a_b \"c\"(),/:;<>?@[\\]=3D=E9");
}

TEST(MimeHeaderWords, EncodeHeaderTextChoosesTheWordCharset) {
  struct Case {
    std::string text;
    TMimeCharset charset;
    std::string encoded;
  };
  // The word's charset follows the text: "Preço" given as UTF_8 still becomes an ISO-8859-1 word,
  // Cyrillic an ISO-8859-5 word, and "Re: 10/2025" is encoded only because of its ':' and '/'.
  const Case cases[] = {
      {"Nota fiscal de venda", TMimeCharset::CP1252, "Nota fiscal de venda"},
      {"Pre\xE7o baixo", TMimeCharset::CP1252, "=?ISO-8859-1?Q?Pre=E7o_baixo?="},
      {"Preço", TMimeCharset::UTF_8, "=?ISO-8859-1?Q?Pre=E7o?="},
      {"Привет", TMimeCharset::UTF_8, "=?ISO-8859-5?Q?=BF=E0=D8=D2=D5=E2?="},
      {"Re: 10/2025", TMimeCharset::CP1252, "=?ISO-8859-1?Q?Re=3A_10=2F2025?="},
  };
  for (const auto& c : cases) EXPECT_EQ(EncodeHeaderText(c.text, c.charset), c.encoded) << c.text;
}

TEST(MimeHeaderWords, WordsAreCutAtBlanksOnceLongerThan32) {
  const auto L1 = TMimeCharset::ISO_8859_1;
  // "aaaaaaaaaa bbbbbbbbbb cccccccccc" is 32 characters; the next blank makes 33, so the first
  // word closes after it, keeping the blank as a trailing "_".
  EXPECT_EQ(EncodeHeaderWords("aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd e", L1, L1),
            "=?ISO-8859-1?Q?aaaaaaaaaa_bbbbbbbbbb_cccccccccc_?= =?ISO-8859-1?Q?dddddddddd_e?=");
  // Escapes count in the length: the word closes at the first blank past 32.
  EXPECT_EQ(EncodeHeaderWords("\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9 x y", L1, L1),
            "=?ISO-8859-1?Q?=E9=E9=E9=E9=E9=E9=E9=E9=E9=E9=E9_?= =?ISO-8859-1?Q?x_y?=");
  // A text without blanks is cut where a word would pass 75 characters.
  const std::string longWord(100, 'z');
  // 15 characters of prefix, 58 z's and "?=" make exactly 75, so the other 42 z's go into a second
  // word.
  EXPECT_EQ(EncodeHeaderWords(longWord, L1, L1), "=?ISO-8859-1?Q?" + std::string(58, 'z') +
                                                     "?= =?ISO-8859-1?Q?" + std::string(42, 'z') +
                                                     "?=");
  EXPECT_EQ(EncodeHeaderWords("", L1, L1), "");
}

TEST(MimeHeaderWords, CharactersTheWordCharsetLacksAreTransliterated) {
  // The euro sign has no place in ISO-8859-1: it becomes "_" (escaped).
  ForceBuiltinCoder(true);
  // The builtin coder is forced for this check, so the replacement character comes from it.
  EXPECT_EQ(EncodeHeaderWords("10 €", TMimeCharset::UTF_8, TMimeCharset::ISO_8859_1),
            "=?ISO-8859-1?Q?10_=5F?=");
  // Turned back off so the tests after this run with the default coder.
  ForceBuiltinCoder(false);
}

TEST(MimeHeaderWords, AMegabyteOfHeaderTextBecomesShortWords) {
  std::string text;
  while (text.size() < (1u << 20)) text += "palavra \xE7 ";
  // "palavra \xE7 " is 10 bytes, so the loop builds a text of about 1 MiB.
  const std::string encoded = EncodeHeaderText(text, TMimeCharset::CP1252);
  EXPECT_EQ(encoded.find_first_of("\r\n"), std::string::npos);
  size_t words = 0;
  size_t pos = 0;
  while (pos < encoded.size()) {
    size_t end = encoded.find(' ', pos);
    if (end == std::string::npos) end = encoded.size();
    // "=?ISO-8859-1?Q?", at most 32 characters, the longest run without a
    // blank that can follow them ("palavra"), its "_", and "?=".
    ASSERT_LE(end - pos, 15u + 32u + 7u + 1u + 2u);
    ++words;
    pos = end + 1;
  }
  // No CR or LF in the output, each blank-separated word under the bound above, and over 30000
  // words together show the whole text was cut into short words.
  EXPECT_GT(words, 30000u);
}

TEST(MimeHeaderWords, AddressesKeepTheirNameInQuotes) {
  const std::pair<std::string, std::string> cases[] = {
      {"fulano@x.br", "fulano@x.br"},
      {"Fulano de Tal <fulano@x.br>", "\"Fulano de Tal\" <fulano@x.br>"},
      {"\"Fulano\" <fulano@x.br>", "\"Fulano\" <fulano@x.br>"},
      {"Jos\xE9 <jose@x.br>", "\"=?ISO-8859-1?Q?Jos=E9?=\" <jose@x.br>"},
      {"", ""},
  };
  // A display name is put in quotes, and one that needs encoding is encoded inside those quotes; a
  // bare address and an empty string come back unchanged.
  for (const auto& [text, encoded] : cases) {
    EXPECT_EQ(EncodeHeaderAddress(text, TMimeCharset::CP1252), encoded) << text;
  }
}

}  // namespace
}  // namespace kurno::mime
