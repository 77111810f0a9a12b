#include <algorithm>
#include <vector>

#include "mail/charsets/charset_tables.h"

namespace kurno::mime {
namespace {

// Reverse lookup of one table: (code point, position) pairs sorted so that
// the first position of a code point held twice (U+FFFD in the undefined
// slots) comes first.
using ReverseTable = std::vector<std::pair<char16_t, int>>;

struct Tables {
  // Index of each charset's table in kSingleByteTables; 0 (ISO-8859-1) for
  // sets without a table of their own.
  std::array<int, kMimeCharsetCount> indexByCharset{};
  std::vector<ReverseTable> reverse;

  Tables() : reverse(static_cast<size_t>(kSingleByteTableCount)) {
    for (int t = 0; t < kSingleByteTableCount; ++t) {
      indexByCharset[static_cast<size_t>(kSingleByteTables[t].charset)] = t;
      ReverseTable& r = reverse[static_cast<size_t>(t)];
      r.reserve(128);
      for (int pos = 0; pos < 128; ++pos) {
        r.emplace_back(kSingleByteTables[t].high[static_cast<size_t>(pos)], pos);
      }
      std::sort(r.begin(), r.end());
    }
  }
};

const Tables& AllTables() {
  static const Tables kTables;
  return kTables;
}

}  // namespace

SingleByteCoder::SingleByteCoder(TMimeCharset charset) {
  const Tables& all = AllTables();
  const auto ordinal = static_cast<size_t>(charset);
  const int t = ordinal < static_cast<size_t>(kMimeCharsetCount) ? all.indexByCharset[ordinal] : 0;
  table_ = &kSingleByteTables[t];
  reverse_ = &all.reverse[static_cast<size_t>(t)];
}

int SingleByteCoder::Encode(char16_t unit) const {
  if (unit < 0x80) return unit;
  auto it = std::lower_bound(reverse_->begin(), reverse_->end(), std::make_pair(unit, 0));
  if (it == reverse_->end() || it->first != unit) return -1;
  return 0x80 + it->second;
}

}  // namespace kurno::mime
