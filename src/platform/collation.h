#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/result.h"

// The order in which a Portuguese (Brazil) user expects names: accented
// letters beside their base letters ("ação" before "acordo", "É" with "e"),
// hyphens and apostrophes weighing less than any letter, blanks and
// punctuation before digits and digits before letters. Given as sort keys:
// one key per name, compared bytewise, so a sort computes each key once.
// The collation library is loaded the first time an order is opened, so that
// programs and commands that never sort do not pay for it.
namespace kurno::collation {

enum class LetterCase { kIgnored, kCounts };

class SortKeys {
 public:
  virtual ~SortKeys() = default;
  // Appends the key of a UTF-8 text (an invalid byte counts as U+FFFD).
  // Keys compare as the texts' order; texts equal in that order are ordered
  // by their bytes, so two keys are equal only for equal texts.
  virtual void Append(std::string_view utf8, std::string& key) = 0;
};

// kUnsupported when the collation library cannot be loaded.
Result<std::unique_ptr<SortKeys>> OpenNameOrder(LetterCase letterCase);

}  // namespace kurno::collation
