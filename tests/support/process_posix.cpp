// Running a program for a test with posix_spawn.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/process.h"

// POSIX has the program declare environ itself; the loop below reads the parent's entries from it.
extern char** environ;

namespace kurno::testing {

int ProcessId() {
  return static_cast<int>(getpid());
}

RunResult Run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              const std::string& cwd) {
  // The child's stdout and stderr go to files in a private temp folder, read back after it exits
  // and removed with io.
  TempDir io;
  const std::string outPath = io / "out";
  const std::string errPath = io / "err";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The chdir runs in the child only, before the program starts; the test process keeps its own
  // folder.
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());

  std::vector<std::string> envStore;
  // Copies the parent environment, dropping each name an env entry overrides: env {"HOME=/x"}
  // drops the parent's HOME, and HOME=/x is appended after the loop.
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool overridden = false;
    for (const auto& o : env) overridden |= o.substr(0, o.find('=')) == name;
    if (!overridden) envStore.push_back(entry);
  }
  envStore.insert(envStore.end(), env.begin(), env.end());
  std::vector<char*> envp;
  // envStore and argStore own the strings; these pointer lists borrow them and end with the
  // nullptr posix_spawn requires.
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStore = argv;
  std::vector<char*> args;
  for (auto& a : argStore) args.push_back(a.data());
  args.push_back(nullptr);

  pid_t pid;
  RunResult r;
  // posix_spawn, not posix_spawnp: args[0] is used as a path, with no PATH search.
  int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
  int status = 0;
  // Waits for this child only and calls waitpid again until it reports the child's end.
  while (waitpid(pid, &status, 0) < 0) {
  }
  // A child killed by a signal reports 128 plus its number, so SIGKILL (9) gives 137.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = ReadFile(outPath);
  r.err = ReadFile(errPath);
  return r;
}

}  // namespace kurno::testing
