/*
 * Wraps an open directory descriptor as a Folder that is listed, timed and deleted from by name.
 * Open takes the descriptor, move assignment hands it over and the destructor closes it, so each
 * descriptor has one owner. The other methods resolve names against it with the *at calls without
 * following a final link, and errno failures become Errors through posix::ErrnoError.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/folder_path.h"
#include "platform/folder_search.h"
#include "platform/posix/errno_error.h"

namespace kurno::folder {
namespace {

// A path holding NUL would be cut short by c_str, so it is refused along with the empty path.
bool ValidPath(std::string_view p) {
  return !p.empty() && p.find('\0') == std::string_view::npos;
}

// A name that stays inside the folder: one component, not the folder itself
// nor its parent.
bool ValidName(const std::string& n) {
  // For example "a/b", ".." and "" are refused, while "a.txt" passes.
  return !n.empty() && n != "." && n != ".." && n.find('/') == std::string::npos &&
         n.find('\0') == std::string::npos;
}

// DT_UNKNOWN lands on kOther here; Entries then asks the file system instead.
EntryType TypeOf(unsigned char d) {
  switch (d) {
    case DT_REG:
      return EntryType::kFile;
    case DT_DIR:
      return EntryType::kFolder;
    case DT_LNK:
      return EntryType::kLink;
    default:
      return EntryType::kOther;
  }
}

EntryType TypeOfMode(mode_t m) {
  if (S_ISREG(m)) return EntryType::kFile;
  if (S_ISDIR(m)) return EntryType::kFolder;
  if (S_ISLNK(m)) return EntryType::kLink;
  return EntryType::kOther;
}

}  // namespace

namespace detail {

// Splits at the last slash: "a/b" gives ("a", "b"), "b" gives (".", "b"), "/b" gives ("/", "b").
std::pair<std::string, std::string> SplitPath(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {".", std::string(path)};
  return {slash == 0 ? "/" : std::string(path.substr(0, slash)),
          std::string(path.substr(slash + 1))};
}

Error NoSuchFile() {
  return MakeError(ErrorKind::kNotFound, "No such file or directory");
}

}  // namespace detail

Result<Folder> Folder::Open(std::string_view path) {
  if (!ValidPath(path)) return MakeError(ErrorKind::kNotFound, "The folder name is invalid.");
  const int fd = ::open(std::string(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return posix::ErrnoError(errno);
  return Folder(fd);
}

Folder& Folder::operator=(Folder&& other) noexcept {
  // Without this check, assigning a Folder to itself would close its descriptor and then keep the
  // closed number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

Folder::~Folder() {
  if (fd_ >= 0) ::close(fd_);
}

Result<std::vector<Entry>> Folder::Entries() const {
  // A stream of its own, from the start: the descriptor stays for the *at
  // calls.
  const int dup = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dup < 0) return posix::ErrnoError(errno);
  DIR* d = ::fdopendir(dup);
  if (!d) {
    const int e = errno;
    ::close(dup);
    return posix::ErrnoError(e);
  }
  std::vector<Entry> entries;
  for (;;) {
    // readdir returns null both at the end and on an error; clearing errno first tells the two
    // apart after the loop.
    errno = 0;
    const dirent* de = ::readdir(d);
    if (!de) break;
    EntryType type = TypeOf(de->d_type);
    if (de->d_type == DT_UNKNOWN) {
      // Some file systems leave the type to a separate look.
      struct stat st;
      if (::fstatat(fd_, de->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone
      type = TypeOfMode(st.st_mode);
    }
    // "." and ".." are kept, as readdir gives them.
    entries.push_back(Entry{de->d_name, type});
  }
  const int e = errno;
  ::closedir(d);
  // A read error drops the entries gathered so far.
  if (e != 0) return posix::ErrnoError(e);
  return entries;
}

Result<std::time_t> Folder::LastWriteTime(const std::string& name) const {
  struct stat st;
  if (name.find('\0') != std::string::npos || name.find('/') != std::string::npos) {
    return MakeError(ErrorKind::kInvalidInput, "The file name is invalid.");
  }
  // Without following links, a link's own time is reported and a link to a folder is not taken for
  // a folder.
  if (::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return posix::ErrnoError(errno);
  if (S_ISDIR(st.st_mode)) return MakeError(ErrorKind::kInvalidInput, "It is a folder.");
  return st.st_mtim.tv_sec;
}

Status Folder::DeleteFile(const std::string& name) const {
  if (!ValidName(name)) return MakeError(ErrorKind::kInvalidInput, "The file name is invalid.");
  struct stat st;
  if (::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return posix::ErrnoError(errno);
  // EISDIR maps to kInvalidInput in ErrnoError.
  if (S_ISDIR(st.st_mode)) return posix::ErrnoError(EISDIR);
  if (S_ISLNK(st.st_mode)) {
    // A link to a folder is no file: it stays, as a folder would.
    struct stat target;
    // Flag 0 follows the link; a dangling link fails this look and is deleted like a file.
    if (::fstatat(fd_, name.c_str(), &target, 0) == 0 && S_ISDIR(target.st_mode)) {
      return posix::ErrnoError(EISDIR);
    }
  }
  if (::unlinkat(fd_, name.c_str(), 0) != 0) return posix::ErrnoError(errno);
  return Success();
}

}  // namespace kurno::folder
