/*
 * Recognises IPv4 and IPv6 literals with hand-written scanners and tells whether a host text would
 * be taken as an address. IsIP6 splits at the single allowed "::" and counts the groups on each
 * side with CountGroups, which checks each group with IsHexGroup.
 */
#include "mail/net/iptext.h"

namespace kurno::net {
namespace {

bool IsHexGroup(std::string_view g) {
  if (g.empty() || g.size() > 4) return false;
  for (char c : g) {
    bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

// Counts the colon-separated groups of a side of an address; -1 when one
// of them is not a group. An empty side has no groups.
int CountGroups(std::string_view side) {
  if (side.empty()) return 0;
  int n = 0;
  while (true) {
    size_t colon = side.find(':');
    if (!IsHexGroup(side.substr(0, colon))) return -1;
    ++n;
    if (colon == std::string_view::npos) return n;
    side.remove_prefix(colon + 1);
  }
}

}  // namespace

bool IsIP4(std::string_view s) {
  int parts = 0;
  size_t i = 0;
  while (true) {
    size_t start = i;
    int value = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      // A fourth digit fails the part, so value stays small and "0255" is refused.
      if (i - start >= 3) return false;
      value = value * 10 + (s[i] - '0');
      ++i;
    }
    if (i == start || value > 255) return false;
    ++parts;
    // The text may end only right after the fourth number; "1.2.3" or a trailing dot fails.
    if (i == s.size()) return parts == 4;
    if (s[i] != '.' || parts == 4) return false;
    ++i;
  }
}

bool IsIP6(std::string_view s) {
  if (auto pct = s.find('%'); pct != std::string_view::npos) {
    if (pct + 1 == s.size()) return false;
    s = s.substr(0, pct);
  }
  size_t gap = s.find("::");
  if (gap == std::string_view::npos) return CountGroups(s) == 8;
  // At most one empty group.
  if (s.find("::", gap + 1) != std::string_view::npos) return false;
  int left = CountGroups(s.substr(0, gap));
  int right = CountGroups(s.substr(gap + 2));
  // The "::" stands for at least one group, so both sides together hold at most 7 groups; "::"
  // alone is 0+0 and passes.
  return left >= 0 && right >= 0 && left + right <= 7;
}

}  // namespace kurno::net

namespace kurno::net {

bool LooksLikeAddress(std::string_view host) {
  if (host.find(':') != std::string_view::npos) return true;
  // The trailing dot of a fully qualified name is dropped, so the last real label is the one
  // tested.
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  const size_t dot = host.rfind('.');
  std::string_view label = dot == std::string_view::npos ? host : host.substr(dot + 1);
  if (label.empty()) return false;
  auto all = [](std::string_view s, auto pred) {
    for (char c : s) {
      if (!pred(c)) return false;
    }
    return true;
  };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  auto hex = [&](char c) { return digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
  if (all(label, digit)) return true;
  // For "0x7f" the label is "0x" followed by hex digits; a bare "0x" has size 2 and fails.
  return label.size() > 2 && label[0] == '0' && (label[1] == 'x' || label[1] == 'X') &&
         all(label.substr(2), hex);
}

}  // namespace kurno::net
