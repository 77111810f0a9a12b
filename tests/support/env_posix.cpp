/*
 * POSIX environment helpers: SetEnv overwrites any existing value (setenv's third argument is 1),
 * and GetEnv returns nullopt when the variable is unset.
 */
#include <cstdlib>

#include "support/env.h"

namespace kurno::testing {

void SetEnv(const std::string& name, const std::string& value) {
  ::setenv(name.c_str(), value.c_str(), 1);
}
void UnsetEnv(const std::string& name) {
  ::unsetenv(name.c_str());
}
std::optional<std::string> GetEnv(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

}  // namespace kurno::testing
