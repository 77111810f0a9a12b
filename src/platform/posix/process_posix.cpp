#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/cmdline.h"
#include "platform/oscall.h"
#include "platform/posix/fileops_errors.h"
#include "platform/process.h"

extern char** environ;

namespace kurno::process {
namespace {

using fileops::detail::ErrnoError;

// posix_spawnp in a short-lived intermediate child: the program becomes a
// child of init (or the nearest subreaper) as soon as the intermediate has
// ended, so nothing here has to reap it. The intermediate hands back the
// spawn's result through a pipe: glibc reports a failed exec from
// posix_spawnp itself, so the caller learns at once that the program could
// not be started.
int SpawnDetached(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
  pid_t mid = KURNO_OS_CALL(oscall::Call::kSpawn, ::fork());
  if (mid < 0) {
    const int e = errno;
    ::close(fds[0]);
    ::close(fds[1]);
    return e;
  }
  if (mid == 0) {
    ::close(fds[0]);
    posix_spawnattr_t attr;
    posix_spawn_file_actions_t fa;
    ::posix_spawnattr_init(&attr);
    ::posix_spawn_file_actions_init(&fa);
    sigset_t none, all;
    ::sigemptyset(&none);
    ::sigfillset(&all);
    ::posix_spawnattr_setsigmask(&attr, &none);
    ::posix_spawnattr_setsigdefault(&attr, &all);
    ::posix_spawnattr_setflags(&attr,
                               POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    ::posix_spawn_file_actions_addclosefrom_np(&fa, 3);
    pid_t pid;
    int rc = ::posix_spawnp(&pid, args[0], &fa, &attr, args.data(), environ);
    ssize_t ignored = ::write(fds[1], &rc, sizeof rc);
    (void)ignored;
    ::_exit(0);
  }
  ::close(fds[1]);
  int rc = EIO;
  ssize_t r;
  do {
    r = ::read(fds[0], &rc, sizeof rc);
  } while (r < 0 && errno == EINTR);
  if (r != static_cast<ssize_t>(sizeof rc)) rc = EIO;
  ::close(fds[0]);
  while (::waitpid(mid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return rc;
}

// A program on PATH, as the shell would find it.
bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  for (;;) {
    size_t colon = dirs.find(':', start);
    std::string dir =
        dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (dir.empty()) dir = ".";
    if (::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    if (colon == std::string::npos) return false;
    start = colon + 1;
  }
}

}  // namespace

Status StartCommandLine(std::string_view line) {
  if (line.find('\0') != std::string_view::npos) {
    return Error{ErrorKind::kInvalidInput, "The command line holds a NUL character."};
  }
  std::vector<std::string> argv = cmdline::Split(line);
  if (argv.empty() || argv[0].empty()) {
    return Error{ErrorKind::kInvalidInput, "The command line is empty."};
  }
  const std::string program = argv[0];
  const int rc = SpawnDetached(std::move(argv));
  return rc == 0 ? Success() : Status(ErrnoError(rc, program));
}

Status OpenWithShell(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) {
    return Error{ErrorKind::kInvalidInput, "The file name is invalid."};
  }
  // The document is one argument and no shell parses it; an absolute path
  // cannot pass for an option ("-x") or a URL ("http:x").
  std::string document(path);
  if (document[0] != '/') {
    char* cwd = ::getcwd(nullptr, 0);
    if (!cwd) return ErrnoError(errno, ".");
    document = std::string(cwd) + "/" + document;
    std::free(cwd);
  }
  std::vector<std::string> argv;
  if (OnPath("xdg-open")) {
    argv = {"xdg-open", document};
  } else if (OnPath("gio")) {
    argv = {"gio", "open", document};
  } else {
    return Error{ErrorKind::kUnsupported, "No program opens documents here (xdg-open, gio)."};
  }
  const int rc = SpawnDetached(std::move(argv));
  return rc == 0 ? Success() : Status(ErrnoError(rc, path));
}

}  // namespace kurno::process
