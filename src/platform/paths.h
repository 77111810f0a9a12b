#pragma once
#include <string>
#include <string_view>

// Fixed Windows locations and path-name rules, mapped for this platform.
namespace kurno::paths {

// The folder that stands for "C:\Temp": KURNEX_TEMP_DIR, or /tmp/kurnex when
// the variable is unset or empty.
std::string TempDir();

// Joins a folder and a name the way the system does it: plain
// concatenation, the caller ends the folder with a separator.
inline std::string Join(std::string_view dir, std::string_view name) {
  return std::string(dir) + std::string(name);
}

// Replaces the extension of the last path component (from its last "." on)
// with `ext`, or appends `ext` when that component has no ".".
std::string ChangeFileExt(std::string_view path, std::string_view ext);

}  // namespace kurno::paths
