#pragma once
// Shared by the POSIX file operations: path checks and errno to Error.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace kurno::fileops::detail {

inline bool ValidPath(std::string_view p) {
  return !p.empty() && p.find('\0') == std::string_view::npos;
}

inline ErrorKind KindOfErrno(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:
      return ErrorKind::kNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EBUSY:
      return ErrorKind::kAccess;
    case EEXIST:
    case ENOTEMPTY:
    case EISDIR:
      return ErrorKind::kExists;
    case EXDEV:
    case ENOSYS:
    case EOPNOTSUPP:
      return ErrorKind::kUnsupported;
    case EINVAL:
    case ENAMETOOLONG:
    case ELOOP:
      return ErrorKind::kInvalidInput;
    default:
      return ErrorKind::kIo;
  }
}

inline Error ErrnoError(int e, std::string_view path) {
  return Error{KindOfErrno(e), std::string(std::strerror(e)) + ": " + std::string(path)};
}

inline Error InvalidPath(std::string_view path) {
  return Error{ErrorKind::kInvalidInput, path.empty()
                                             ? std::string("The file name is empty.")
                                             : "The file name is invalid: " + std::string(path)};
}

// Closes a descriptor when the scope ends.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now and reports the close's own error (a late write error).
  int Close() {
    int fd = fd_;
    fd_ = -1;
    return fd >= 0 ? ::close(fd) : 0;
  }

 private:
  int fd_;
};

// The folder part of a path with its trailing "/", or "" for a bare name.
inline std::string FolderOf(std::string_view path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

}  // namespace kurno::fileops::detail
