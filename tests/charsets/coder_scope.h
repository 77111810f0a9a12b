#pragma once
#include "mail/charsets/charsets.h"

namespace kurno::mime::testing {

enum class Coder { kIconv, kBuiltin };

inline const char* CoderName(Coder c) {
  return c == Coder::kIconv ? "iconv" : "built-in";
}

// Selects a coder for the life of the scope and restores the default.
class CoderScope {
 public:
  explicit CoderScope(Coder c) { ForceBuiltinCoder(c == Coder::kBuiltin); }
  ~CoderScope() { ForceBuiltinCoder(false); }
  CoderScope(const CoderScope&) = delete;
  CoderScope& operator=(const CoderScope&) = delete;
};

}  // namespace kurno::mime::testing
