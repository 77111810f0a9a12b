#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/fileops.h"
#include "platform/oscall.h"
#include "platform/posix/copy_posix.h"
#include "platform/posix/fileops_errors.h"

namespace kurno::fileops {
namespace {

using namespace detail;
using oscall::Call;

// Gives `from` the name `to` unless `to` exists, in one step.
int RenameNoReplace(const std::string& from, const std::string& to) {
  int rc = KURNO_OS_CALL(
      Call::kMove, ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE));
  if (rc == 0 || (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)) return rc;
  // A file system without the no-replace rename: a hard link is refused when
  // the name exists, which keeps the check and the move one step.
  struct stat st;
  if (::lstat(from.c_str(), &st) != 0) return -1;
  if (!S_ISDIR(st.st_mode)) {
    if (KURNO_OS_CALL(Call::kMove, ::link(from.c_str(), to.c_str())) == 0) {
      if (KURNO_OS_CALL(Call::kRemove, ::unlink(from.c_str())) == 0) return 0;
      const int e = errno;
      ::unlink(to.c_str());
      errno = e;
      return -1;
    }
    if (errno != EPERM && errno != ENOTSUP) return -1;
  }
  // Neither (folders; file systems without hard links): the name is checked
  // first, leaving a short window only where the file system offers nothing
  // better.
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return KURNO_OS_CALL(Call::kMove, ::rename(from.c_str(), to.c_str()));
}

// A file to another file system: copied beside the new name, given that
// name without replacing anything, and only then removed from the old one.
Status MoveAcross(const std::string& from, const std::string& to, const struct stat& st) {
  if (S_ISLNK(st.st_mode)) {
    std::string link(static_cast<size_t>(st.st_size) + 1, '\0');
    ssize_t n = ::readlink(from.c_str(), link.data(), link.size());
    if (n < 0) return ErrnoError(errno, from);
    link.resize(static_cast<size_t>(n));
    if (KURNO_OS_CALL(Call::kMove, ::symlink(link.c_str(), to.c_str())) != 0) {
      return ErrnoError(errno, to);
    }
  } else {
    if (!S_ISREG(st.st_mode)) {
      return Error{ErrorKind::kUnsupported, "Only files move to another file system: " + from};
    }
    Fd src(KURNO_OS_CALL(Call::kOpenSource, ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)));
    if (src.get() < 0) return ErrnoError(errno, from);
    auto temp = CopyToTempBeside(src.get(), st, to);
    if (!temp) return temp.error();
    if (RenameNoReplace(*temp, to) != 0) {
      const int e = errno;
      ::unlink(temp->c_str());
      return ErrnoError(e, to);
    }
  }
  if (KURNO_OS_CALL(Call::kRemove, ::unlink(from.c_str())) != 0) {
    // The old name cannot go: take the new one back rather than leave two.
    const int e = errno;
    ::unlink(to.c_str());
    return ErrnoError(e, from);
  }
  return Success();
}

}  // namespace

Status MoveFile(std::string_view from, std::string_view to) {
  if (!ValidPath(from)) return InvalidPath(from);
  if (!ValidPath(to)) return InvalidPath(to);
  const std::string source(from);
  const std::string target(to);
  struct stat st;
  if (::lstat(source.c_str(), &st) != 0) return ErrnoError(errno, from);
  if (RenameNoReplace(source, target) == 0) return Success();
  if (errno != EXDEV) return ErrnoError(errno, errno == EEXIST ? to : from);
  if (S_ISDIR(st.st_mode)) {
    return Error{ErrorKind::kUnsupported, "A folder does not move to another volume: " + source};
  }
  return MoveAcross(source, target, st);
}

}  // namespace kurno::fileops
