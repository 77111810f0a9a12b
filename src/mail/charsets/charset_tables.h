#pragma once
#include "mail/charsets/charsets.h"
#include "platform/text/singlebyte_tables.h"

// The built-in single-byte tables (shared with the platform's code page
// conversions, src/platform/text) as the charsets use them.
namespace kurno::mime {

using text::kUndefinedCodePoint;
using text::SingleByteTable;

// The table of a charset; ISO-8859-1's for a set without one of its own.
const SingleByteTable& TableOf(TMimeCharset charset);
// The charset a built-in table stands for.
TMimeCharset CharsetOfTable(const SingleByteTable& table);

// One set's table in both directions.
class SingleByteCoder : public text::SingleByteCoder {
 public:
  explicit SingleByteCoder(TMimeCharset charset) : text::SingleByteCoder(TableOf(charset)) {}
};

}  // namespace kurno::mime
