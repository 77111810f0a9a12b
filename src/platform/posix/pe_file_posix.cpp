/*
 * Opens a file as a ByteSource so the version reader can fetch PE headers and the version resource
 * by offset. The constructor opens without blocking and refuses anything but a regular file,
 * keeping the errno in error_ and closing the descriptor; Ok and OpenError report that, and
 * ReadFileVersionOfFile turns the failure into an Error.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/pe_version.h"
#include "platform/posix/errno_error.h"

namespace kurno::pe {
namespace {

// A regular file read with pread: only the headers and the version resource
// are read, never the whole program.
class FileSource : public ByteSource {
 public:
  explicit FileSource(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) {
      error_ = EINVAL;
      return;
    }
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
      error_ = errno;
      return;
    }
    struct stat st;
    if (::fstat(fd_, &st) != 0) {
      error_ = errno;
    } else if (!S_ISREG(st.st_mode)) {
      error_ = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    } else {
      size_ = static_cast<uint64_t>(st.st_size);
      return;
    }
    ::close(fd_);
    fd_ = -1;
  }
  ~FileSource() override {
    if (fd_ >= 0) ::close(fd_);
  }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  bool Ok() const { return fd_ >= 0; }
  int OpenError() const { return error_; }
  uint64_t Size() const override { return size_; }
  bool Read(uint64_t offset, void* out, size_t n) const override {
    // Comparing n with size_ - offset keeps offset + n from wrapping: with size 100, offset 90 and
    // n 20, 20 > 10 fails.
    if (offset > size_ || n > size_ - offset) return false;
    auto* p = static_cast<char*>(out);
    while (n > 0) {
      const ssize_t r = ::pread(fd_, p, n, static_cast<off_t>(offset));
      if (r < 0 && errno == EINTR) continue;
      // A zero read means the file ended before size_; short reads otherwise loop on with the
      // offset advanced.
      if (r <= 0) return false;
      p += r;
      n -= static_cast<size_t>(r);
      offset += static_cast<uint64_t>(r);
    }
    return true;
  }

 private:
  int fd_ = -1;
  int error_ = 0;
  uint64_t size_ = 0;
};

}  // namespace

Result<FileVersion> ReadFileVersionOfFile(const std::string& path) {
  FileSource f(path);
  if (!f.Ok()) return posix::ErrnoError(f.OpenError());
  return ReadFileVersion(f);
}

}  // namespace kurno::pe
