/*
 * Tests conversion between the ANSI code page, UTF-8 and UTF-16. OverrideAnsi picks the code page
 * the conversions use, and 0 restores the default, 1252. CodePageGuard limits an override to one
 * test. Code page 1252 is mapped directly, 65001 only sanitises UTF-8, and other pages such as 850
 * go through iconv. Characters the target cannot hold become "?", and malformed UTF-8 or UTF-16
 * becomes a replacement character.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace kurno::codepage {
namespace {

struct CodePageGuard {
  explicit CodePageGuard(int cp) { OverrideAnsi(cp); }
  // The destructor restores the default even when an assertion ends the test early.
  ~CodePageGuard() { OverrideAnsi(0); }
};

TEST(CodePage, DefaultsTo1252AndEveryByteRoundTrips) {
  CodePageGuard g(0);
  EXPECT_EQ(Ansi(), 1252);
  std::string all;
  // All 256 byte values, undefined ones included, must survive the round trip to UTF-8 and back.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
}

TEST(CodePage, Cp1252Mapping) {
  CodePageGuard g(1252);
  struct Case {
    std::string ansi, utf8;
  } cases[] = {
      {"a\xE7\xE3o", "ação"},
      {"\x80", "€"},
      {"\x93x\x94", "“x”"},
      {"\x81", "\xC2\x81"},  // an undefined byte keeps its C1 control
      {"\x8A\x9F", "ŠŸ"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AnsiToUtf8(c.ansi), c.utf8);
    EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi);
  }
}

TEST(CodePage, UnmappableCharactersBecomeQuestionMarks) {
  CodePageGuard g(1252);
  EXPECT_EQ(Utf8ToAnsi("日本 ok ∑"), "?? ok ?");
  // Broken UTF-8 is one "?" a byte, never a crash.
  EXPECT_EQ(Utf8ToAnsi("a\xC3"), "a?");
  // Two bad bytes give two question marks.
  EXPECT_EQ(Utf8ToAnsi("\xFF\xFE"), "??");
}

TEST(CodePage, Utf8CodePageSanitises) {
  CodePageGuard g(65001);
  EXPECT_EQ(AnsiToUtf8("ação"), "ação");
  // Only the broken sequence is replaced; the valid bytes on both sides are kept.
  EXPECT_EQ(AnsiToUtf8("a\xC3(b"), "a\xEF\xBF\xBD(b");
  EXPECT_EQ(Utf8ToAnsi("€"), "€");
}

TEST(CodePage, OtherCodePagesGoThroughIconv) {
  CodePageGuard g(850);
  EXPECT_EQ(AnsiToUtf8("\x87\xC6o"), "ção");  // 0x87 ç, 0xC6 ã in code page 850
  // The euro sign has no place in code page 850, so it becomes "?".
  EXPECT_EQ(Utf8ToAnsi("ção€"), "\x87\xC6o?");
}

TEST(Utf8, DecoderRejectsMalformedSequences) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                 // overlong
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // encoded surrogate
      {"\xF4\x90\x80\x80", std::string(12, '\0')},               // above U+10FFFF, filled below
      {"\xF0\x9F\x98\x80", "😀"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  // Each of the four bytes is replaced on its own, giving four replacements.
  cases[3].out = "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD";
  for (const auto& c : cases) EXPECT_EQ(SanitizeUtf8(c.in), c.out);
}

TEST(Utf16, SurrogatesAndOddLengths) {
  EXPECT_EQ(Utf16ToUtf8(std::string("a\0\xE7\0", 4), false), "aç");
  // The flag picks the byte order: false reads the low byte first, true the high byte first.
  EXPECT_EQ(Utf16ToUtf8(std::string("\0a\0\xE7", 4), true), "aç");
  // A high and a low surrogate in order combine into one four-byte UTF-8 character.
  EXPECT_EQ(Utf16ToUtf8(std::string("\x3D\xD8\x00\xDE", 4), false), "😀");
  // A lone high surrogate, a lone low surrogate, a dangling byte.
  EXPECT_EQ(Utf16ToUtf8(std::string("\x3D\xD8" "a\0", 4), false), "\xEF\xBF\xBD" "a");
  EXPECT_EQ(Utf16ToUtf8(std::string("\x00\xDE", 2), false), "\xEF\xBF\xBD");
  // An odd trailing byte becomes one replacement after the complete unit.
  EXPECT_EQ(Utf16ToUtf8(std::string("a\0b", 3), false), "a\xEF\xBF\xBD");
}

}  // namespace
}  // namespace kurno::codepage
