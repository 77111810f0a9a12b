#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "bytes.h"
#include "coder_scope.h"
#include "mail/charsets/charset_iconv.h"
#include "mail/charsets/charset_tables.h"

namespace kurno::mime {
namespace {

using C = TMimeCharset;
using testing::Bytes;
using testing::Coder;
using testing::CoderScope;
using testing::Hex;

class Descriptor {
 public:
  Descriptor(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Descriptor() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

struct RunCase {
  const char* label;
  const char* to;
  const char* from;
  const char* input;  // hex
  size_t skip;
  size_t room;
  const char* expected;  // hex
};

// What the C library's iconv says a byte means, or U+FFFD when it refuses it;
// -1 when it does not know the set.
int IconvCodePoint(TMimeCharset set, unsigned char byte) {
  iconv_t cd = iconv_open("UCS-2BE", CharsetName(set).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return -1;
  char in[1] = {static_cast<char>(byte)};
  unsigned char out[4] = {};
  char* inPtr = in;
  size_t inLeft = 1;
  char* outPtr = reinterpret_cast<char*>(out);
  size_t outLeft = sizeof out;
  size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  // Windows-1255 and -1258 hold a base letter back for a combining mark
  // that may follow; the closing call lets it out.
  if (r != static_cast<size_t>(-1)) r = iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || outLeft != 2) return kUndefinedCodePoint;
  return (out[0] << 8) | out[1];
}

// The generated tables against an independent source: every position of
// every table that the C library knows matches it, except the three
// positions ISO-8859-7 gained after its 1987 edition.
TEST(SingleByteTablesTest, MatchTheCLibrary) {
  ASSERT_EQ(text::kSingleByteTableCount, 25);
  int compared = 0;
  for (int t = 0; t < text::kSingleByteTableCount; ++t) {
    const SingleByteTable& table = text::kSingleByteTables[t];
    const TMimeCharset charset = CharsetOfTable(table);
    // Each table is the one the charset's coder uses.
    EXPECT_EQ(&TableOf(charset), &table) << table.codePage;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
      const int expected = IconvCodePoint(charset, static_cast<unsigned char>(byte));
      if (expected < 0) break;  // a set the C library does not know (CP895)
      if (charset == C::ISO_8859_7 && (byte == 0xA4 || byte == 0xA5 || byte == 0xAA)) {
        EXPECT_EQ(table.high[byte - 0x80], kUndefinedCodePoint);
        continue;
      }
      EXPECT_EQ(table.high[byte - 0x80], expected)
          << CharsetName(charset) << " byte " << std::hex << byte;
      ++compared;
    }
  }
  EXPECT_EQ(compared, 24 * 128 - 3);
}

// What only the C library does: it skips what it refuses where the built-in
// coder keeps a value.
TEST(IconvCoderTest, SkipsWhatItRefuses) {
  struct Case {
    const char* label;
    const char* input;  // hex
    C from;
    C to;
    const char* expected;  // hex
  } cases[] = {
      {"unpaired surrogate", "3D D8 41 00", C::UTF_16LE, C::UTF_8, "41"},
      {"invalid utf-8 bytes", "41 FF 42", C::UTF_8, C::UCS_2, "00 41 00 42"},
      {"iso-2022-cn-ext lone shift-out", "0E", C::ISO_2022_CNE, C::UTF_8, ""},
  };
  CoderScope scope(Coder::kSystem);
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(ConvertText(Bytes(c.input), c.from, c.to)), Hex(Bytes(c.expected))) << c.label;
  }
}

TEST(IconvConvertAllTest, ConvertsEverythingWhateverTheRoom) {
  const RunCase cases[] = {
      // Three kana and the closing shift need 14 bytes; one byte of room grows.
      {"room grows", "ISO-2022-JP", "UTF-8", "E3 81 82 E3 81 84 E3 81 86", 1, 1,
       "1B 24 42 24 22 24 24 24 26 1B 28 42"},
      {"closing shift needs room of its own", "ISO-2022-JP", "UTF-8", "E3 81 82", 1, 5,
       "1B 24 42 24 22 1B 28 42"},
      {"refused sequence stepped over", "ISO-8859-1", "UTF-8", "61 E2 82 AC 62", 1, 64, "61 62"},
      {"refused unit stepped over", "ISO-8859-1", "UCS-2BE", "00 61 20 AC 00 62", 2, 64, "61 62"},
      {"incomplete end dropped", "ISO-8859-1", "UTF-8", "61 C3", 1, 64, "61"},
      {"held-back letter let out", "UTF-8", "WINDOWS-1255", "E0", 1, 64, "D7 90"},
      {"empty", "UTF-8", "WINDOWS-1252", "", 1, 0, ""},
  };
  for (const RunCase& c : cases) {
    Descriptor cd(c.to, c.from);
    ASSERT_NE(cd.get(), reinterpret_cast<iconv_t>(-1)) << c.label;
    EXPECT_EQ(Hex(IconvConvertAll(cd.get(), Bytes(c.input), c.skip, c.room)),
              Hex(Bytes(c.expected)))
        << c.label;
  }
}

TEST(IconvCoderTest, UnknownNamesFallBack) {
  // The C library knows neither written name; the caller uses the built-in coder.
  EXPECT_FALSE(IconvDecode("a", TMimeCharset::CP895).has_value());
  EXPECT_FALSE(IconvEncode(u"a", TMimeCharset::JAVA, TTransliteration::kYes).has_value());
  ASSERT_TRUE(IconvDecode("a", TMimeCharset::CP1252).has_value());
  EXPECT_EQ(*IconvDecode("a\x80", TMimeCharset::CP1252), u"a\u20AC");
}

}  // namespace
}  // namespace kurno::mime
