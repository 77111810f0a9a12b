/*
 * Reads and writes the OAuth2 refresh-token file on POSIX. ReadTokenFile accepts only a regular
 * file reached without a final symbolic link, owned by the effective user, with no group or other
 * permission bits and at most 16 KiB. It returns the trimmed content when that content passes
 * IsTokenText. WriteTokenFile writes the token and a newline to the path plus ".new" with mode
 * 0600, syncs it and renames it over the path, so a reader sees either the old file or the whole
 * new one.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "mail/oauth2/token_file.h"
#include "mail/oauth2/token_reply.h"
#include "platform/ascii.h"

namespace kurno::oauth2 {
namespace {

// A refresh token is a few kilobytes at most; a larger file is not one.
constexpr size_t kMaxFile = 16 * 1024;

Error FileError(ErrorKind kind, const std::string& path, const std::string& why) {
  return MakeError(kind, "OAuth2: arquivo de token " + path + ": " + why);
}

// Owns one descriptor and closes it on destruction; release hands it over so the caller can close
// it and check the result.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace

Result<std::string> ReadTokenFile(const std::string& path) {
  // O_NOFOLLOW: a link planted in place of the file is not followed.
  Fd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  // O_NONBLOCK keeps a FIFO placed at the path from blocking the open; the regular-file check
  // below then refuses it.
  if (fd.get() < 0) {
    const int e = errno;
    // A missing file gets its own kind, kNotFound, so a user who never signed in can be told apart
    // from one whose file cannot be opened.
    if (e == ENOENT) {
      return FileError(ErrorKind::kNotFound, path,
                       "não existe; entre uma vez com kurnomail --oauth2-login");
    }
    return FileError(ErrorKind::kAccess, path, std::strerror(e));
  }
  struct stat st {};
  // fstat on the open descriptor checks the very file that will be read, not whatever the path
  // names a moment later.
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return FileError(ErrorKind::kInvalidInput, path, "não é um arquivo comum");
  }
  if (st.st_uid != geteuid()) {
    return FileError(ErrorKind::kAccess, path, "pertence a outro usuário");
  }
  // Any group or other bit refuses the file, execute alone included: 0640 or 0601 fails, while
  // 0600 and 0400 pass.
  if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    return FileError(ErrorKind::kAccess, path,
                     "pode ser lido ou alterado por outros usuários; use chmod 600 nele");
  }
  if (static_cast<size_t>(st.st_size) > kMaxFile) {
    return FileError(ErrorKind::kInvalidInput, path, "grande demais para um token");
  }
  // Reads exactly the size fstat gave; if the file shrinks meanwhile, read returns 0 and the read
  // is reported incomplete.
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = read(fd.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return FileError(ErrorKind::kIo, path, "leitura incompleta");
    got += static_cast<size_t>(n);
  }
  // Trims surrounding whitespace, such as the newline that WriteTokenFile adds.
  const std::string token(ascii::Trim(bytes));
  if (token.empty()) {
    return FileError(ErrorKind::kInvalidInput, path,
                     "está vazio; entre de novo com kurnomail --oauth2-login");
  }
  if (!IsTokenText(token)) {
    return FileError(ErrorKind::kInvalidInput, path, "não contém um token válido");
  }
  return token;
}

Status WriteTokenFile(const std::string& path, const std::string& token) {
  if (!IsTokenText(token)) {
    return FileError(ErrorKind::kInvalidInput, path, "o token a gravar não é válido");
  }
  const std::string temp = path + ".new";
  // A leftover .new file from an interrupted write is removed first, since the O_EXCL open below
  // would otherwise fail.
  unlink(temp.c_str());
  // O_EXCL with O_NOFOLLOW makes the open fail if anything, including a link, has appeared at the
  // temporary path since the unlink.
  Fd fd(open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) return FileError(ErrorKind::kAccess, path, std::strerror(errno));
  // The mode is set explicitly: the umask may have taken bits, never added.
  fchmod(fd.get(), 0600);
  const std::string line = token + "\n";
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = write(fd.get(), line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      unlink(temp.c_str());
      return FileError(ErrorKind::kIo, path, "gravação incompleta");
    }
    done += static_cast<size_t>(n);
  }
  // fsync runs before rename so the data is on disk before the name points at it. release passes
  // the descriptor to close so its error is seen and Fd does not close it again.
  if (fsync(fd.get()) != 0 || close(fd.release()) != 0) {
    unlink(temp.c_str());
    return FileError(ErrorKind::kIo, path, "gravação incompleta");
  }
  // rename replaces the old token file in one step.
  if (rename(temp.c_str(), path.c_str()) != 0) {
    const int e = errno;
    unlink(temp.c_str());
    return FileError(ErrorKind::kIo, path, std::strerror(e));
  }
  return Success();
}

}  // namespace kurno::oauth2
