#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/fs.h"

namespace kurno::fs {
namespace {

bool ValidPath(std::string_view p) { return !p.empty() && p.find('\0') == std::string_view::npos; }

bool StatOf(std::string_view path, struct stat& st) {
  return ValidPath(path) && ::stat(std::string(path).c_str(), &st) == 0;
}

std::string ErrorText(int e) { return std::strerror(e); }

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

}  // namespace

bool FileExists(std::string_view path) {
  struct stat st;
  return StatOf(path, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(std::string_view path) {
  struct stat st;
  return StatOf(path, st) && S_ISDIR(st.st_mode);
}

bool ForceDirectories(std::string_view path) {
  if (!ValidPath(path)) return false;
  std::string p(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (DirectoryExists(p)) return true;
  size_t slash = p.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !ForceDirectories(p.substr(0, slash))) {
    return false;
  }
  return ::mkdir(p.c_str(), 0777) == 0 || DirectoryExists(p);
}

bool ReadWholeFile(std::string_view path, std::string& out, std::string& error) {
  if (!ValidPath(path)) {
    error = path.empty() ? "The file name is empty." : "The file name is invalid.";
    return false;
  }
  // Non-blocking, so that opening a pipe without a writer does not hang; a
  // regular file reads the same either way.
  int fd = ::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = ErrorText(errno);
    return false;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    error = ErrorText(errno);
    ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    // Folders, devices and pipes are refused: a device or a pipe could make
    // the whole-file read endless.
    error = S_ISDIR(st.st_mode) ? ErrorText(EISDIR) : "Not a regular file";
    ::close(fd);
    return false;
  }
  out.clear();
  out.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t r = ::read(fd, buf, sizeof buf);
    if (r < 0) {
      if (errno == EINTR) continue;
      error = ErrorText(errno);
      ::close(fd);
      return false;
    }
    if (r == 0) break;
    out.append(buf, static_cast<size_t>(r));
  }
  ::close(fd);
  return true;
}

bool WriteWholeFileAtomic(std::string_view path, std::string_view bytes, std::string& error) {
  if (!ValidPath(path)) {
    error = "The file name is invalid.";
    return false;
  }
  std::string target(path);
  std::string temp = target + ".~" + std::to_string(::getpid());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = ErrorText(errno);
    return false;
  }
  bool ok = WriteAll(fd, bytes);
  int saved = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    error = ErrorText(saved);
  }
  return ok;
}

}  // namespace kurno::fs
