/*
 * Answers two questions by stat, following links: a path's last modification time, and whether two
 * paths reach one file by device and inode.
 */
#include <sys/stat.h>

#include <string>

#include "platform/fileops.h"
#include "platform/posix/fileops_errors.h"

namespace kurno::fileops {

Result<std::time_t> LastWriteTime(std::string_view path) {
  if (!detail::ValidPath(path)) return detail::InvalidPath(path);
  struct stat st;
  if (::stat(std::string(path).c_str(), &st) != 0) return detail::ErrnoError(errno, path);
  return st.st_mtime;
}

bool SameFile(std::string_view a, std::string_view b) {
  // An invalid or missing path yields false, never an error.
  if (!detail::ValidPath(a) || !detail::ValidPath(b)) return false;
  struct stat sa, sb;
  return ::stat(std::string(a).c_str(), &sa) == 0 && ::stat(std::string(b).c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace kurno::fileops
