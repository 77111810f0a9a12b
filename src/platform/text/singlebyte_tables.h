#pragma once
#include <array>
#include <utility>
#include <vector>

// The built-in single-byte code pages shared by the platform's ANSI
// conversions and the mail charsets: for each code page the code points of
// bytes 0x80..0xFF (bytes below 0x80 are ASCII in all of them).
namespace kurno::text {

// Positions a code page leaves undefined.
inline constexpr char16_t kUndefinedCodePoint = 0xFFFD;

struct SingleByteTable {
  int codePage;  // Windows code page number (28591 for ISO-8859-1, 895 for Kamenicky)
  std::array<char16_t, 128> high;
};

// Generated data (singlebyte_tables.cpp, by gen/gen_singlebyte_tables.py);
// the first table is ISO-8859-1.
extern const SingleByteTable kSingleByteTables[];
extern const int kSingleByteTableCount;

// The table of a code page, or nullptr when there is none built in.
const SingleByteTable* FindSingleByteTable(int codePage);

// One table in both directions.
class SingleByteCoder {
 public:
  explicit SingleByteCoder(const SingleByteTable& table);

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

}  // namespace kurno::text
