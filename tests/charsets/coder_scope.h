#pragma once
#include "mail/charsets/charsets.h"

namespace kurno::mime::testing {

// kSystem: the system's coder where it knows the set (iconv on Linux, the
// code pages on Windows), the built-in one elsewhere.
enum class Coder { kSystem, kBuiltin };

inline const char* CoderName(Coder c) {
  return c == Coder::kSystem ? "system" : "built-in";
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
