#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "bytes.h"
#include "mail/charsets/charset_iconv.h"

namespace kurno::mime {
namespace {

using testing::Bytes;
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
