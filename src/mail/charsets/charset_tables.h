#pragma once
#include <array>
#include <utility>
#include <vector>

#include "mail/charsets/charsets.h"

// The built-in single-byte tables: for each set the code points of bytes
// 0x80..0xFF (bytes below 0x80 are ASCII in all of them).
namespace kurno::mime {

inline constexpr char16_t kUndefinedCodePoint = 0xFFFD;

struct SingleByteTable {
  TMimeCharset charset;
  std::array<char16_t, 128> high;
};

// Generated data (charset_tables.cpp); the first table is ISO-8859-1, which
// also serves every set that has no table of its own.
extern const SingleByteTable kSingleByteTables[];
extern const int kSingleByteTableCount;

// One set's table in both directions.
class SingleByteCoder {
 public:
  explicit SingleByteCoder(TMimeCharset charset);

  char16_t Decode(unsigned char byte) const {
    return byte < 0x80 ? char16_t{byte} : table_->high[byte - 0x80];
  }
  // The byte for a unit: itself below 0x80, else 0x80 + the unit's first
  // position in the table; -1 when the table does not hold it.
  int Encode(char16_t unit) const;

 private:
  const SingleByteTable* table_;
  const std::vector<std::pair<char16_t, int>>* reverse_;
};

}  // namespace kurno::mime
