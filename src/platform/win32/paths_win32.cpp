#include <cstdlib>

#include "platform/paths.h"

namespace kurno::paths {

// "C:\Temp" is itself on Windows; KURNEX_TEMP_DIR still moves it, so that
// tests never touch the real folder.
std::string TempDir() {
  const char* v = std::getenv("KURNEX_TEMP_DIR");
  std::string dir = (v && *v) ? v : "C:\\Temp";
  if (dir.back() != '\\' && dir.back() != '/') dir.push_back('\\');
  return dir;
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
  // The last "." counts only when no separator or drive colon follows it.
  size_t cut = path.find_last_of(".\\/:");
  if (cut == std::string_view::npos || path[cut] != '.') {
    return std::string(path) + std::string(ext);
  }
  return std::string(path.substr(0, cut)) + std::string(ext);
}

}  // namespace kurno::paths
