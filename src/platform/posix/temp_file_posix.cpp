#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "platform/posix/temp_file.h"

namespace kurno::fs::posix {

using kurno::posix::ErrnoError;

std::string RandomSuffix() {
  unsigned char b[6];
  if (::getrandom(b, sizeof b, 0) != static_cast<ssize_t>(sizeof b)) {
    // No kernel source (a very old kernel or a sandbox): the library's own.
    std::random_device rd;
    for (unsigned char& c : b) c = static_cast<unsigned char>(rd());
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  for (unsigned char c : b) {
    s.push_back(kHex[c >> 4]);
    s.push_back(kHex[c & 15]);
  }
  return s;
}

Result<TempFile> CreateTempBeside(const std::string& beside, mode_t mode,
                                  const std::function<std::string()>& suffix) {
  // Random names make a clash rare; a clash, or a name someone planted, is
  // passed over. A bound keeps a folder full of such names from holding the
  // writer forever.
  constexpr int kTries = 100;
  int last = EEXIST;
  for (int i = 0; i < kTries; ++i) {
    TempFile t;
    t.path = beside + ".~" + suffix();
    t.fd = ::open(t.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (t.fd >= 0) return t;
    last = errno;
    if (last != EEXIST && last != EINTR) break;
  }
  return ErrnoError(last);
}

}  // namespace kurno::fs::posix
