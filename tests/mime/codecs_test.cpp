/*
 * Checks the codec helpers against published vectors: Base64 encoding, decoding and encoded
 * length, MD5 digests, HMAC-MD5 and lower-case hex output. The table encoder is also compared with
 * a bit-by-bit reference at every length and starting offset. Decoding is checked for skipping
 * whitespace, stopping at padding and dropping a lone trailing character. Md5Digest and HmacMd5
 * return 16 raw bytes, and HexOf turns them into the 32-character strings the vectors list.
 */
#include "mail/mime/codecs.h"

#include <gtest/gtest.h>

#include <string>

namespace kurno::mime {
namespace {

struct Base64Case {
  std::string plain;
  std::string encoded;
};

// RFC 4648 section 10 test vectors, plus bytes that use the last alphabet
// characters and every padding length with high bytes.
const Base64Case kBase64Cases[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {std::string("\xFB\xFF\xBF", 3), "+/+/"},
    {std::string("\0\0\0\0", 4), "AAAAAA=="},
    {std::string("\xFF\xFE", 2), "//4="},
};

TEST(MimeBase64, EncodesAndDecodesTheReferenceVectors) {
  for (const auto& c : kBase64Cases) {
    // Each vector is checked both ways, and its length against Base64EncodedLength; for example, 4
    // zero bytes give one full group "AAAA" plus "AA==", 8 characters.
    EXPECT_EQ(Base64Encode(c.plain), c.encoded) << c.encoded;
    EXPECT_EQ(Base64Decode(c.encoded), c.plain) << c.encoded;
    EXPECT_EQ(Base64EncodedLength(c.plain.size()), c.encoded.size());
  }
}

// The plain bit-by-bit rule of RFC 4648, to hold the table and vector
// encoders against at every length and alignment.
std::string ReferenceBase64(const std::string& in) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // bits is unsigned, so shifting it left only drops high bits that have already been written out;
  // at most the low 14 bits are ever read.
  unsigned bits = 0;
  int count = 0;
  for (unsigned char c : in) {
    bits = (bits << 8) | c;
    count += 8;
    while (count >= 6) {
      count -= 6;
      out.push_back(abc[(bits >> count) & 63]);
    }
  }
  // Leftover bits are padded on the right with zeros; for "f" (0x66), 'Z' is written from the top
  // six bits, then (0x66 << 4) & 63 = 32 gives 'g', and padding makes "Zg==".
  if (count > 0) out.push_back(abc[(bits << (6 - count)) & 63]);
  while (out.size() % 4 != 0) out.push_back('=');
  return out;
}

TEST(MimeBase64, MatchesTheBitRuleAtEveryLengthAndOffset) {
  std::string data;
  // 167 is odd, so the first 256 values run through every byte value once, and later lengths
  // repeat the same pattern.
  for (int i = 0; i < 400; ++i) data.push_back(static_cast<char>((i * 167 + 13) & 0xFF));
  for (size_t offset = 0; offset < 4; ++offset) {
    // Every length from 0 to 80 is tried, then every 37th; offsets 0 to 3 move the start across
    // each alignment of the three-byte groups.
    for (size_t n = 0; offset + n <= data.size(); n += (n < 80 ? 1 : 37)) {
      const std::string piece = data.substr(offset, n);
      ASSERT_EQ(Base64Encode(piece), ReferenceBase64(piece)) << offset << " " << n;
    }
  }
}

TEST(MimeBase64, DecodingSkipsLineBreaksAndStopsAtPadding) {
  EXPECT_EQ(Base64Decode("Zm9v\r\nYmFy\r\n"), "foobar");
  // Blanks are skipped, and the text after "==" is ignored.
  EXPECT_EQ(Base64Decode(" Zm 9v Yg==ignored"), "foob");
  // A single dangling character cannot make a byte and is dropped.
  EXPECT_EQ(Base64Decode("Zm9vY"), "foo");
}

TEST(MimeBase64, RoundTripsEveryByteValue) {
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  // Cuts 0 to 3 give lengths 256, 255, 254 and 253, whose remainders mod 3 are 1, 0, 2 and 1, so
  // each padding case is covered.
  for (size_t cut = 0; cut <= 3; ++cut) {
    const std::string part = all.substr(cut);
    EXPECT_EQ(Base64Decode(Base64Encode(part)), part);
  }
}

// RFC 1321 appendix A.5.
TEST(MimeMd5, MatchesTheReferenceDigests) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [text, hex] : cases) {
    // The digest is 16 raw bytes; HexOf gives the 32 hex characters the vectors list.
    const std::string digest = Md5Digest(text);
    EXPECT_EQ(digest.size(), 16u);
    EXPECT_EQ(HexOf(digest), hex) << text;
  }
}

// RFC 2202 section 2 (HMAC-MD5), including the keys longer than the block,
// and the CRAM-MD5 example of RFC 2195.
TEST(MimeHmacMd5, MatchesTheReferenceValues) {
  struct Case {
    std::string key;
    std::string text;
    std::string hex;
  };
  const Case cases[] = {
      {std::string(16, '\x0b'), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d"},
      {"Jefe", "what do ya want for nothing?", "750c783e6ab0b503eaa86e310a5db738"},
      {std::string(16, '\xaa'), std::string(50, '\xdd'), "56be34521d144c88dbb8c733f0e8b3f6"},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
      {std::string(80, '\xaa'),
       "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
       "6f630fad67cda0ee1fb1f562db3aa53e"},
      {"tanstaaftanstaaf", "<1896.697170952@postoffice.reston.mci.net>",
       "b913a602c7eda7a495b4e6e7334d3890"},
      {"", "", "74e6f7298a9c2d168935f58c001bad88"},
  };
  for (const auto& c : cases) {
    // HmacMd5 takes the text first and the key second; the 80-byte keys are longer than MD5's
    // 64-byte block, and the last case has both key and text empty.
    const std::string mac = HmacMd5(c.text, c.key);
    EXPECT_EQ(mac.size(), 16u);
    EXPECT_EQ(HexOf(mac), c.hex) << c.text;
  }
}

TEST(MimeHexOf, WritesTwoLowerCaseDigitsPerByte) {
  // The high nibble comes first, and an empty input gives an empty string.
  EXPECT_EQ(HexOf(std::string("\x00\x0f\xa0\xff", 4)), "000fa0ff");
  EXPECT_EQ(HexOf(""), "");
}

}  // namespace
}  // namespace kurno::mime
