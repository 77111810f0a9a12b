/*
 * Finds where the first line ends, either by a plain search for the terminator or, with
 * anyLineEnd, at the first CR or LF, joined with an adjacent partner into one two-byte end.
 */
#include "mail/net/lineend.h"

namespace kurno::net {

LineEnd FindLineEnd(std::string_view data, std::string_view terminator, bool anyLineEnd,
                    size_t from) {
  LineEnd r;
  // An empty terminator or a start past the data finds nothing, even in anyLineEnd mode.
  if (terminator.empty() || from >= data.size()) return r;
  if (!anyLineEnd) {
    size_t p = data.find(terminator, from);
    if (p != std::string_view::npos) {
      r.found = true;
      r.pos = p;
      r.length = terminator.size();
    }
    return r;
  }
  size_t p = data.find_first_of("\r\n", from);
  if (p == std::string_view::npos) return r;
  r.found = true;
  r.pos = p;
  char c = data[p];
  char partner = c == '\r' ? '\n' : '\r';
  if (p + 1 < data.size() && data[p + 1] == partner) {
    r.length = 2;
  } else {
    r.length = 1;
    r.loneCR = c == '\r';
    r.loneLF = c == '\n';
  }
  return r;
}

}  // namespace kurno::net
