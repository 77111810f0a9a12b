#pragma once
#include <string_view>
#include <vector>

// A file-name mask as the Windows folder search applies it, for listing a
// folder on any platform. "*" matches any run of characters and "?" one
// character; before the match the mask is rewritten the way that search
// rewrites it: "*" before a "." matches only up to the name's last dot, a
// "." before "?" or "*" (and a "." that ends the mask) also matches the end
// of a name without one, and "?" matches nothing at a dot or at the end of a
// name. So "*.*" matches every name, also one without a dot, and "." and
// "..", while "*." matches the names without an extension. Letters compare
// without regard to case, accented letters included. Text is UTF-8; an
// invalid byte counts as one character of its own. An empty mask matches
// nothing.
namespace kurno::masks {

class NameMask {
 public:
  explicit NameMask(std::string_view mask);
  bool Matches(std::string_view name) const;

 private:
  std::vector<char32_t> expr_;  // folded code points and the operators
  bool everyName_ = false;
};

// The upper-case form of a letter, for comparing names without regard to
// case; other code points come back unchanged.
char32_t FoldCase(char32_t c);

}  // namespace kurno::masks
