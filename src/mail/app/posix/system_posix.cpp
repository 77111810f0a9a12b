/*
 * Implements the POSIX system layer: getenv lookups, no drive roots for any letter, and '/' as the
 * separator.
 */
#include <cstdlib>

#include "mail/app/system.h"

namespace kurno::kurnomail::sys {

std::optional<std::string> EnvironmentVariable(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

std::optional<std::string> DriveRoot(char) {
  return std::nullopt;
}

char PathSeparator() {
  return '/';
}

}  // namespace kurno::kurnomail::sys
