#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/fs.h"
#include "platform/posix/temp_file.h"

namespace kurno::fs {
namespace {

using kurno::posix::ErrnoError;

bool ValidPath(std::string_view p) {
  return !p.empty() && p.find('\0') == std::string_view::npos;
}

Error InvalidName(std::string_view path) {
  return Error{ErrorKind::kInvalidInput,
               path.empty() ? "The file name is empty." : "The file name is invalid."};
}

bool StatOf(std::string_view path, struct stat& st) {
  return ValidPath(path) && ::stat(std::string(path).c_str(), &st) == 0;
}

bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(w);
  }
  return true;
}

// The file a chain of symbolic links ends at; a path that is no link is its
// own end. A link that points nowhere ends at the name it points to, which
// the write then creates, as writing through the link would.
Result<std::string> FollowLinks(std::string path) {
  // The same bound the kernel puts on a chain of links.
  constexpr int kMaxHops = 40;
  for (int hop = 0; hop < kMaxHops; ++hop) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) return path;
      return ErrnoError(errno);
    }
    if (!S_ISLNK(st.st_mode)) return path;
    std::string to(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t n;
    while ((n = ::readlink(path.c_str(), to.data(), to.size())) >= 0 &&
           static_cast<size_t>(n) == to.size()) {
      to.resize(to.size() * 2);  // the link grew since lstat
    }
    if (n <= 0) return ErrnoError(n < 0 ? errno : EINVAL);
    to.resize(static_cast<size_t>(n));
    if (to.front() == '/') {
      path = std::move(to);
    } else {
      const size_t slash = path.find_last_of('/');
      path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + to;
    }
  }
  return ErrnoError(ELOOP);
}

}  // namespace

bool FileExists(std::string_view path) {
  struct stat st;
  return StatOf(path, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(std::string_view path) {
  struct stat st;
  return StatOf(path, st) && S_ISDIR(st.st_mode);
}

Status ForceDirectories(std::string_view path) {
  if (!ValidPath(path)) return InvalidName(path);
  std::string p(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (DirectoryExists(p)) return Success();
  size_t slash = p.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    Status parent = ForceDirectories(p.substr(0, slash));
    if (!parent) return parent;
  }
  if (::mkdir(p.c_str(), 0777) == 0 || DirectoryExists(p)) return Success();
  return ErrnoError(errno);
}

Result<std::string> ReadWholeFile(std::string_view path) {
  if (!ValidPath(path)) return InvalidName(path);
  // Non-blocking, so that opening a pipe without a writer does not hang; a
  // regular file reads the same either way.
  int fd = ::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return ErrnoError(errno);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    return ErrnoError(e);
  }
  if (!S_ISREG(st.st_mode)) {
    // Folders, devices and pipes are refused: a device or a pipe could make
    // the whole-file read endless.
    ::close(fd);
    if (S_ISDIR(st.st_mode)) return ErrnoError(EISDIR);
    return Error{ErrorKind::kInvalidInput, "Not a regular file"};
  }
  std::string out;
  out.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t r = ::read(fd, buf, sizeof buf);
    if (r < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd);
      return ErrnoError(e);
    }
    if (r == 0) break;
    out.append(buf, static_cast<size_t>(r));
  }
  ::close(fd);
  return out;
}

Status WriteWholeFileAtomic(std::string_view path, std::string_view bytes) {
  if (!ValidPath(path)) return InvalidName(path);
  Result<std::string> target = FollowLinks(std::string(path));
  if (!target) return target.error();
  struct stat old;
  const bool replaces = ::stat(target->c_str(), &old) == 0;
  if (replaces && S_ISDIR(old.st_mode)) return ErrnoError(EISDIR);
  // A new file gets the usual mode less the umask; a replacement starts
  // private and takes the old file's owner and mode before it has content.
  Result<posix::TempFile> temp = posix::CreateTempBeside(*target, replaces ? 0600 : 0666);
  if (!temp) return temp.error();
  const int fd = temp->fd;
  bool ok = true;
  int saved = 0;
  if (replaces) {
    // Only a privileged process may give a file away; the group may still be
    // one the process belongs to. What cannot be kept is left as created.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
      (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    // After the owner: a change of owner clears the set-user-ID bits.
    if (::fchmod(fd, old.st_mode & 07777) != 0) {
      ok = false;
      saved = errno;
    }
  }
  if (ok && !WriteAll(fd, bytes)) {
    ok = false;
    saved = errno;
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && ::rename(temp->path.c_str(), target->c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    ::unlink(temp->path.c_str());
    return ErrnoError(saved);
  }
  return Success();
}

}  // namespace kurno::fs
