#include "platform/posix/copy_posix.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <memory>

#include "platform/fileops.h"
#include "platform/oscall.h"
#include "platform/posix/fileops_errors.h"

namespace kurno::fileops {
namespace detail {
namespace {

using oscall::Call;

// Large blocks: the fallback must not fall far behind the kernel's copy.
constexpr size_t kBlock = size_t{1} << 20;

bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = KURNO_OS_CALL(Call::kCopyData, ::write(fd, p, n));
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool CopyByBlocks(int from, int to) {
  std::unique_ptr<char[]> buf(new char[kBlock]);
  for (;;) {
    ssize_t r = KURNO_OS_CALL(Call::kCopyData, ::read(from, buf.get(), kBlock));
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) return true;
    if (!WriteAll(to, buf.get(), static_cast<size_t>(r))) return false;
  }
}

// The kernel's copy first (in-kernel, and a reflink or server-side copy
// where the file system offers one); large-block reads and writes where the
// kernel cannot copy between these two files.
bool CopyData(int from, int to) {
  bool any = false;
  for (;;) {
    ssize_t n = KURNO_OS_CALL(Call::kCopyData,
                              ::copy_file_range(from, nullptr, to, nullptr, size_t{1} << 30, 0));
    if (n > 0) {
      any = true;
      continue;
    }
    if (n == 0) {
      // A file whose size the kernel reports as 0 may still have bytes to
      // read (generated files); reading costs one call for an empty file.
      return any || CopyByBlocks(from, to);
    }
    if (errno == EINTR) continue;
    if (any) return false;
    switch (errno) {
      case EXDEV:
      case ENOSYS:
      case EOPNOTSUPP:
      case EINVAL:
      case EBADF:
      case ETXTBSY:
        return CopyByBlocks(from, to);
      default:
        return false;
    }
  }
}

}  // namespace

Result<std::string> CopyToTempBeside(int srcFd, const struct stat& st, const std::string& target) {
  std::string temp = FolderOf(target) + ".kurnex-XXXXXX";
  Fd out(KURNO_OS_CALL(Call::kCreateTemp, ::mkostemp(temp.data(), O_CLOEXEC)));
  if (out.get() < 0) return ErrnoError(errno, FolderOf(target).empty() ? "." : FolderOf(target));
  auto fail = [&](int e) -> Result<std::string> {
    out.Close();
    ::unlink(temp.c_str());
    return ErrnoError(e, target);
  };
  if (!CopyData(srcFd, out.get())) return fail(errno);
  // The copy keeps the source's permissions and last-write time, as the
  // file stamp comparison of the copy commands expects.
  if (::fchmod(out.get(), st.st_mode & 0777) != 0) return fail(errno);
  const timespec times[2] = {st.st_atim, st.st_mtim};
  if (::futimens(out.get(), times) != 0) return fail(errno);
  if (out.Close() != 0) return fail(errno);
  return temp;
}

}  // namespace detail

using namespace detail;

Status CopyFile(std::string_view from, std::string_view to) {
  if (!ValidPath(from)) return InvalidPath(from);
  if (!ValidPath(to)) return InvalidPath(to);
  const std::string source(from);
  // Non-blocking, so that a pipe without a writer cannot hold the run.
  Fd src(KURNO_OS_CALL(oscall::Call::kOpenSource,
                       ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)));
  if (src.get() < 0) return ErrnoError(errno, from);
  struct stat st;
  if (::fstat(src.get(), &st) != 0) return ErrnoError(errno, from);
  if (S_ISDIR(st.st_mode)) return ErrnoError(EISDIR, from);
  // Devices and pipes could make the copy endless.
  if (!S_ISREG(st.st_mode)) return Error{ErrorKind::kInvalidInput, "Not a regular file: " + source};

  // A destination that is a symbolic link keeps being one: the copy goes to
  // the file it names.
  std::string target(to);
  struct stat dst;
  if (::lstat(target.c_str(), &dst) == 0 && S_ISLNK(dst.st_mode)) {
    if (char* real = ::realpath(target.c_str(), nullptr)) {
      target = real;
      ::free(real);
    }
  }
  if (::stat(target.c_str(), &dst) == 0) {
    if (S_ISDIR(dst.st_mode)) return ErrnoError(EISDIR, to);
    // The same file under another name: replacing it with itself would
    // at best do nothing, at worst truncate the only copy.
    if (dst.st_dev == st.st_dev && dst.st_ino == st.st_ino) return Success();
    // Read-only stands for the read-only attribute, which a copy respects.
    if ((dst.st_mode & 0222) == 0) return ErrnoError(EACCES, to);
  }
  auto temp = CopyToTempBeside(src.get(), st, target);
  if (!temp) return temp.error();
  if (KURNO_OS_CALL(oscall::Call::kReplace, ::rename(temp->c_str(), target.c_str())) != 0) {
    const int e = errno;
    ::unlink(temp->c_str());
    return ErrnoError(e, to);
  }
  return Success();
}

}  // namespace kurno::fileops
