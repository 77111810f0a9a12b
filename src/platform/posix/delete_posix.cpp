#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/fileops.h"
#include "platform/name_mask.h"
#include "platform/oscall.h"
#include "platform/posix/fileops_errors.h"

namespace kurno::fileops {
namespace {

using namespace detail;
using oscall::Call;

// Deeper trees than this are not walked (each level holds an open folder).
constexpr int kMaxDepth = 512;

std::string RealPath(const std::string& p) {
  std::string r;
  if (char* real = ::realpath(p.c_str(), nullptr)) {
    r = real;
    ::free(real);
  }
  return r;
}

std::string HomeFolder() {
  const char* h = ::getenv("HOME");
  if (h && *h) return RealPath(h);
  if (const passwd* pw = ::getpwuid(::getuid())) return RealPath(pw->pw_dir);
  return {};
}

// The shell refuses a drive root; here that is any file-system root (a
// mount point), the home folder, and the folders that hold the home folder.
bool Protected(const std::string& path, const struct stat& st) {
  const std::string real = RealPath(path);
  if (real.empty()) return false;
  if (real == "/") return true;
  struct stat parent;
  if (::stat((real.substr(0, real.find_last_of('/') + 1)).c_str(), &parent) == 0 &&
      parent.st_dev != st.st_dev) {
    return true;
  }
  const std::string home = HomeFolder();
  return !home.empty() && (home == real || home.rfind(real + "/", 0) == 0);
}

class Deleter {
 public:
  Status Run(int dirFd, const std::string& name, const std::string& shown) {
    Delete(dirFd, name, shown, 0, std::nullopt);
    return first_ ? Status(*first_) : Success();
  }

 private:
  void Note(int e, const std::string& shown) {
    if (!first_) first_ = ErrnoError(e, shown);
  }

  // Removes one entry of the open folder `dirFd`; a folder is emptied first
  // through descriptors opened without following links, so nothing outside
  // the tree is reached even if the tree changes under the walk.
  void Delete(int dirFd, const std::string& name, const std::string& shown, int depth,
              std::optional<dev_t> device) {
    struct stat st;
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Note(errno, shown);
    if (!S_ISDIR(st.st_mode)) {
      if (KURNO_OS_CALL(Call::kRemove, ::unlinkat(dirFd, name.c_str(), 0)) != 0) {
        Note(errno, shown);
      }
      return;
    }
    // Another file system mounted inside the tree is not entered.
    if (device && st.st_dev != *device) return Note(EXDEV, shown);
    if (depth >= kMaxDepth) return Note(ELOOP, shown);
    int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return Note(errno, shown);
    DIR* d = ::fdopendir(fd);
    if (!d) {
      Note(errno, shown);
      ::close(fd);
      return;
    }
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(std::move(n));
    }
    for (const std::string& n : names) Delete(fd, n, shown + "/" + n, depth + 1, st.st_dev);
    ::closedir(d);
    if (KURNO_OS_CALL(Call::kRemove, ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR)) != 0) {
      Note(errno, shown);
    }
  }

  std::optional<Error> first_;
};

Status DeleteOne(int dirFd, const std::string& folder, const std::string& name) {
  const std::string shown = folder + name;
  struct stat st;
  if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return ErrnoError(errno, shown);
  if (S_ISDIR(st.st_mode) && Protected(shown.empty() ? "." : shown, st)) {
    return Error{ErrorKind::kAccess, "Refused: a root or home folder: " + shown};
  }
  return Deleter().Run(dirFd, name, shown);
}

}  // namespace

Status DeleteSilently(std::string_view path) {
  if (!ValidPath(path)) return InvalidPath(path);
  std::string p(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const std::string folder = FolderOf(p);
  const std::string last = p.substr(folder.size());
  if (last.empty() || last == "." || last == "..") {
    return Error{ErrorKind::kAccess, "Refused: " + std::string(path)};
  }
  Fd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return ErrnoError(errno, folder);
  if (last.find_first_of("*?") == std::string::npos) return DeleteOne(dir.get(), folder, last);

  // A mask: every matching entry of the folder, each as if named alone,
  // matched as the folder search matches names.
  const masks::NameMask mask(last);
  std::vector<std::string> matches;
  {
    int fd = ::dup(dir.get());
    DIR* d = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!d) {
      if (fd >= 0) ::close(fd);
      return ErrnoError(errno, folder);
    }
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != ".." && mask.Matches(n)) matches.push_back(std::move(n));
    }
    ::closedir(d);
  }
  if (matches.empty()) return Error{ErrorKind::kNotFound, "No file matches " + std::string(path)};
  std::optional<Error> first;
  for (const std::string& n : matches) {
    Status s = DeleteOne(dir.get(), folder, n);
    if (!s && !first) first = s.error();
  }
  return first ? Status(*first) : Success();
}

}  // namespace kurno::fileops
