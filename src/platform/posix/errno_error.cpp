/*
 * Turns an errno value into an Error that pairs a kind grouping related codes with the system's
 * own text for the code, with no path attached.
 */
#include "platform/posix/errno_error.h"

#include <cerrno>
#include <cstring>

namespace kurno::posix {

Error ErrnoError(int e) {
  ErrorKind kind = ErrorKind::kIo;
  switch (e) {
    case ENOENT:
    case ENOTDIR:
      kind = ErrorKind::kNotFound;
      break;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      kind = ErrorKind::kAccess;
      break;
    case EEXIST:
    case ENOTEMPTY:
      kind = ErrorKind::kExists;
      break;
    case EINVAL:
    case EISDIR:
    case ENAMETOOLONG:
    case ELOOP:
      kind = ErrorKind::kInvalidInput;
      break;
    // Any unlisted code, zero included, stays kIo.
    default:
      break;
  }
  return Error{kind, std::strerror(e)};
}

}  // namespace kurno::posix
