#include "oauth2/token_endpoint.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "net/support/smtp_server_process.h"

extern char** environ;

namespace kurno::test {
namespace {

// Bound on each wait for the next byte of the PORT line, not on the whole line.
constexpr int kStartLimitMs = 30000;

}  // namespace

TokenEndpoint::TokenEndpoint() {
  if (!pki_.ok()) {
    error_ = "no test CA";
    return;
  }
  const Credentials cred = pki_.Issue("endpoint", {"localhost", {"DNS:localhost", "IP:127.0.0.1"}});
  log_ = pki_.Dir() + "/requests.log";
  const std::string script = SourceDir() + "/tests/oauth2/token_endpoint.py";
  int out[2];
  if (pipe(out) != 0) {
    error_ = "pipe failed";
    return;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The child's stdout becomes the pipe's write end, and the child closes its inherited copy of
  // the read end.
  posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  std::vector<std::string> args = {"/usr/bin/python3", script, cred.certFile, cred.keyFile, log_};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&fa);
  // The parent closes its write end so that read sees end of file if the child exits without
  // writing.
  close(out[1]);
  if (pid_ < 0) {
    close(out[0]);
    error_ = "could not start python3";
    return;
  }
  std::string line;
  char c;
  pollfd p{out[0], POLLIN, 0};
  // Reads one byte at a time until a newline, a silence of kStartLimitMs, or end of file. A
  // missing or malformed line leaves port_ at 0 and ok() false, with the partial line in error_.
  while (line.find('\n') == std::string::npos && poll(&p, 1, kStartLimitMs) > 0 &&
         read(out[0], &c, 1) == 1) {
    line += c;
  }
  close(out[0]);
  if (line.rfind("PORT ", 0) == 0) port_ = std::atoi(line.c_str() + 5);
  if (port_ <= 0) error_ = "the token endpoint did not start: " + line;
}

TokenEndpoint::~TokenEndpoint() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

std::string TokenEndpoint::Url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> TokenEndpoint::Requests() const {
  std::vector<std::string> lines;
  std::ifstream in(log_);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

}  // namespace kurno::test
