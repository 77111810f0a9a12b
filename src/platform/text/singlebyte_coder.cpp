#include <algorithm>
#include <vector>

#include "platform/text/singlebyte_tables.h"

namespace kurno::text {
namespace {

// Reverse lookup of one table: (code point, position) pairs sorted so that
// the first position of a code point held twice (U+FFFD in the undefined
// slots) comes first.
using ReverseTable = std::vector<std::pair<char16_t, int>>;

const std::vector<ReverseTable>& ReverseTables() {
  static const std::vector<ReverseTable> kReverse = [] {
    std::vector<ReverseTable> all(static_cast<size_t>(kSingleByteTableCount));
    for (int t = 0; t < kSingleByteTableCount; ++t) {
      ReverseTable& r = all[static_cast<size_t>(t)];
      r.reserve(128);
      for (int pos = 0; pos < 128; ++pos) {
        r.emplace_back(kSingleByteTables[t].high[static_cast<size_t>(pos)], pos);
      }
      std::sort(r.begin(), r.end());
    }
    return all;
  }();
  return kReverse;
}

}  // namespace

const SingleByteTable* FindSingleByteTable(int codePage) {
  for (int t = 0; t < kSingleByteTableCount; ++t) {
    if (kSingleByteTables[t].codePage == codePage) return &kSingleByteTables[t];
  }
  return nullptr;
}

SingleByteCoder::SingleByteCoder(const SingleByteTable& table)
    : table_(&table), reverse_(&ReverseTables()[static_cast<size_t>(&table - kSingleByteTables)]) {}

int SingleByteCoder::Encode(char16_t unit) const {
  if (unit < 0x80) return unit;
  auto it = std::lower_bound(reverse_->begin(), reverse_->end(), std::make_pair(unit, 0));
  if (it == reverse_->end() || it->first != unit) return -1;
  return 0x80 + it->second;
}

}  // namespace kurno::text
