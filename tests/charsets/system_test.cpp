/*
 * Checks how a charset is chosen from platform data: a numeric code page, the platform's current
 * ANSI code page, or an ordinal stored in configuration. It also checks which byte-order mark, if
 * any, each set writes first.
 */
#include <gtest/gtest.h>

#include "bytes.h"
#include "mail/charsets/charsets.h"
#include "platform/codepage.h"

namespace kurno::mime {
namespace {

using C = TMimeCharset;
using testing::Bytes;
using testing::Hex;

struct CodePageCase {
  int codePage;
  C charset;
};

// Unmapped or negative code pages (28606, 99999, -1) give CP1252, but 0 gives UCS_2LE. Pages 437,
// 850 and 20127 give ISO_8859_1, and 20936 and 51936 both give GB2312, so the mapping is not
// one-to-one.
TEST(CharsetFromCodePageTest, MapsWindowsCodePages) {
  const CodePageCase cases[] = {
      {1250, C::CP1250},       {1252, C::CP1252},        {1258, C::CP1258},
      {28591, C::ISO_8859_1},  {28592, C::ISO_8859_2},   {28599, C::ISO_8859_9},
      {38598, C::ISO_8859_8},  {28605, C::ISO_8859_15},  {708, C::ISO_8859_6},
      {437, C::ISO_8859_1},    {850, C::ISO_8859_1},     {20127, C::ISO_8859_1},
      {737, C::CP737},         {852, C::CP852},          {866, C::CP866},
      {895, C::CP895},         {874, C::CP874},          {932, C::CP932},
      {1361, C::CP1361},       {10000, C::MAC},          {10029, C::MACCE},
      {10082, C::MACCRO},      {20866, C::KOI8_R},       {21866, C::KOI8_U},
      {20932, C::JIS_X0208},   {20936, C::GB2312},       {51936, C::GB2312},
      {50220, C::ISO_2022_JP}, {50222, C::ISO_2022_JP2}, {50229, C::ISO_2022_CNE},
      {52936, C::HZ},          {54936, C::GB18030},      {1200, C::UCS_2LE},
      {0, C::UCS_2LE},         {1201, C::UCS_2},         {12000, C::UCS_4LE},
      {12001, C::UCS_4},       {65000, C::UTF_7},        {65001, C::UTF_8},
      {28606, C::CP1252},      {99999, C::CP1252},       {-1, C::CP1252},
  };
  for (const CodePageCase& c : cases) {
    EXPECT_EQ(CharsetFromCodePage(c.codePage), c.charset) << "code page " << c.codePage;
  }
}

// The override is process-wide state. The closing call with 0 replaces the 1252 override before
// other tests run.
TEST(SystemCharsetTest, FollowsThePlatformCodePage) {
  codepage::OverrideAnsi(65001);
  EXPECT_EQ(SystemCharset(), C::UTF_8);
  codepage::OverrideAnsi(28591);
  EXPECT_EQ(SystemCharset(), C::ISO_8859_1);
  codepage::OverrideAnsi(1252);
  EXPECT_EQ(SystemCharset(), C::CP1252);
  codepage::OverrideAnsi(0);
}

// Only the big- and little-endian UCS sets and UTF-8 get a mark. UTF-16, UTF-16LE, UTF-32 and
// UTF-7 get an empty string even though they are wide or Unicode sets.
TEST(ByteOrderMarkTest, MarksOfTheWideSets) {
  EXPECT_EQ(Hex(ByteOrderMark(C::UCS_2)), "FE FF");
  EXPECT_EQ(Hex(ByteOrderMark(C::UCS_4)), "00 00 FE FF");
  EXPECT_EQ(Hex(ByteOrderMark(C::UTF_8)), "EF BB BF");
  EXPECT_EQ(Hex(ByteOrderMark(C::UCS_2LE)), "FF FE");
  EXPECT_EQ(Hex(ByteOrderMark(C::UCS_4LE)), "FF FE 00 00");
  for (C none : {C::ISO_8859_1, C::CP1252, C::UTF_7, C::UTF_16, C::UTF_16LE, C::UTF_32}) {
    EXPECT_EQ(ByteOrderMark(none), "") << CharsetName(none);
  }
}

// Ordinals are enumeration positions, so 27 is UTF-8 and 107, the last, is CP1125. Anything
// outside 0 to 107, such as 108 or -1, returns the second argument unchanged.
TEST(CharsetFromOrdinalTest, KeepsOrdinalsOfTheConfiguration) {
  EXPECT_EQ(CharsetFromOrdinal(27, C::CP1252), C::UTF_8);
  EXPECT_EQ(CharsetFromOrdinal(15, C::UTF_8), C::CP1252);
  EXPECT_EQ(CharsetFromOrdinal(0, C::UTF_8), C::ISO_8859_1);
  EXPECT_EQ(CharsetFromOrdinal(107, C::UTF_8), C::CP1125);
  EXPECT_EQ(CharsetFromOrdinal(108, C::UTF_8), C::UTF_8);
  EXPECT_EQ(CharsetFromOrdinal(-1, C::CP1252), C::CP1252);
}

}  // namespace
}  // namespace kurno::mime
