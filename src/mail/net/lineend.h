#pragma once
#include <cstddef>
#include <string_view>

// Finding the end of the first line in received data: the pure core of the
// transport's line reader, kept apart so that it can be tested and fuzzed.
namespace kurno::net {

struct LineEnd {
  bool found = false;
  size_t pos = 0;       // where the line's terminator starts
  size_t length = 0;    // length of the terminator found
  bool loneCR = false;  // the line ended in a CR without LF
  bool loneLF = false;  // the line ended in an LF without CR
};

// With anyLineEnd the first CR or LF ends the line: CR LF and LF CR count as
// one terminator, a single CR or LF as another, and a single CR or LF that
// is the last byte received is taken on its own (its partner, arriving in
// the next packet, is dropped by the reader's carry flags). Otherwise the
// first occurrence of `terminator` ends the line. `from` skips data already
// searched.
LineEnd FindLineEnd(std::string_view data, std::string_view terminator, bool anyLineEnd,
                    size_t from = 0);

}  // namespace kurno::net
