/*
 * Runs a real SMTP server, a node script from the source tree, as a child process for the tests,
 * inside a temporary directory with cert and mail subdirectories. MakeCertificate writes
 * self-signed key and certificate pairs there with the openssl tool; it must run before Start for
 * any listener naming a certificate, since the config Start writes holds only their paths. Start
 * spawns node with its standard output on a pipe and reads the listener ports it announces until
 * it reports being ready. Messages reads the saved mail back from disk, and Stop or the destructor
 * ends the child.
 */
#include "net/support/smtp_server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace kurno::test {
namespace fs = std::filesystem;
namespace {

constexpr int kStartLimitMs = 30000;

// Escapes only double quotes and backslashes for the JSON config: he"y becomes "he\"y".
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Runs a program and waits for it; its output goes to `log`.
int Run(const std::vector<std::string>& args, const std::string& log) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // File actions run in order: stdout is opened on the log first, then stderr becomes a copy of
  // it, so both streams append to the same log.
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // -1 when the spawn failed or the program ended by a signal, otherwise its exit status.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string SourceDir() {
  // A non-empty environment variable wins over the path fixed at build time, and the current
  // directory is the last resort.
  const char* env = std::getenv("KURNO_SOURCE_DIR");
  if (env && *env) return env;
#ifdef KURNO_SOURCE_DIR_FALLBACK
  return KURNO_SOURCE_DIR_FALLBACK;
#else
  return ".";
#endif
}

SmtpServerProcess::SmtpServerProcess() {
  std::string tmpl = (fs::temp_directory_path() / "kurno-smtp-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place; dir_ is set only when the directory was created.
  if (mkdtemp(tmpl.data())) dir_ = tmpl;
  fs::create_directories(fs::path(dir_) / "cert");
  fs::create_directories(fs::path(dir_) / "mail");
}

SmtpServerProcess::~SmtpServerProcess() {
  // The child is stopped before its directory is removed; the error_code overload keeps a failed
  // removal from throwing.
  Stop();
  std::error_code ec;
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}

std::string SmtpServerProcess::CertFile(const std::string& name) const {
  return (fs::path(dir_) / "cert" / (name + ".pem")).string();
}

bool SmtpServerProcess::MakeCertificate(const std::string& name, const std::string& cn,
                                        const std::string& san, std::string& error) {
  fs::path base = fs::path(dir_) / "cert" / name;
  // Writes <name>.key and <name>.pem side by side, the names Start's config points at, as a P-256
  // key without a passphrase and a certificate valid for two days.
  int rc =
      Run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
           "-nodes", "-keyout", base.string() + ".key", "-out", base.string() + ".pem", "-days",
           "2", "-subj", "/CN=" + cn, "-addext", "subjectAltName=" + san},
          (fs::path(dir_) / "openssl.log").string());
  // The log is appended across runs, so the error text holds the output of earlier openssl runs
  // too.
  if (rc != 0) error = "openssl req failed: " + ReadFile(fs::path(dir_) / "openssl.log");
  return rc == 0;
}

bool SmtpServerProcess::Start(const std::vector<Listener>& listeners,
                              const std::map<std::string, std::string>& users, std::string& error,
                              bool greetAtOnce) {
  fs::path script = fs::path(SourceDir()) / "tests" / "net" / "server" / "server.js";
  // Checked before anything is spawned, so missing packages read as a clear error instead of a
  // server that never gets ready.
  if (!fs::exists(script.parent_path() / "node_modules" / "smtp-server")) {
    error =
        "the test server's packages are missing: run npm ci in " + script.parent_path().string();
    return false;
  }
  std::ostringstream cfg;
  cfg << "{\"outDir\":" << Quote((fs::path(dir_) / "mail").string())
      << ",\"greetAtOnce\":" << (greetAtOnce ? "true" : "false") << ",\"users\":{";
  bool first = true;
  for (const auto& [u, p] : users) {
    cfg << (first ? "" : ",") << Quote(u) << ":" << Quote(p);
    first = false;
  }
  cfg << "},\"listeners\":[";
  for (size_t i = 0; i < listeners.size(); ++i) {
    const Listener& l = listeners[i];
    cfg << (i ? "," : "") << "{\"name\":" << Quote(l.name)
        << ",\"secure\":" << (l.secure ? "true" : "false")
        << ",\"starttls\":" << (l.starttls ? "true" : "false")
        << ",\"authOptional\":" << (l.authOptional ? "true" : "false")
        << ",\"parse\":" << (l.parse ? "true" : "false") << ",\"size\":" << l.size
        << ",\"authMethods\":[";
    for (size_t m = 0; m < l.authMethods.size(); ++m) {
      cfg << (m ? "," : "") << Quote(l.authMethods[m]);
    }
    cfg << "]";
    if (!l.cert.empty()) {
      fs::path base = fs::path(dir_) / "cert" / l.cert;
      cfg << ",\"cert\":{\"key\":" << Quote(base.string() + ".key")
          << ",\"cert\":" << Quote(base.string() + ".pem") << "}";
    }
    cfg << "}";
  }
  cfg << "]}";
  fs::path cfgPath = fs::path(dir_) / "config.json";
  std::ofstream(cfgPath) << cfg.str();

  int pipeFds[2];
  // Both ends are close-on-exec; the child keeps the write end only through the dup2 onto its
  // stdout.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    error = "pipe failed";
    return false;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, pipeFds[1], 1);
  std::string node = "node", js = script.string(), cfgArg = cfgPath.string();
  char* argv[] = {node.data(), js.data(), cfgArg.data(), nullptr};
  int rc = posix_spawnp(&pid_, "node", &fa, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&fa);
  // The parent drops its write end, so a read returns 0 once the child exits and the wait below
  // ends at once.
  close(pipeFds[1]);
  if (rc != 0) {
    close(pipeFds[0]);
    pid_ = -1;
    error = "could not start node";
    return false;
  }
  out_ = pipeFds[0];

  // Read "PORT name port" lines until "READY", within a fixed limit.
  std::string pending;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartLimitMs);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{out_, POLLIN, 0};
    // Polls in 100 ms slices; a line split across reads waits in pending until its newline
    // arrives.
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[512];
    ssize_t n = read(out_, buf, sizeof buf);
    if (n <= 0) break;
    pending.append(buf, static_cast<size_t>(n));
    size_t nl;
    while ((nl = pending.find('\n')) != std::string::npos) {
      std::string line = pending.substr(0, nl);
      pending.erase(0, nl + 1);
      if (line == "READY") return true;
      std::istringstream words(line);
      std::string tag, name;
      int port = 0;
      // A line "PORT plain 40123" stores 40123 under "plain"; any other line that is not READY is
      // ignored.
      if (words >> tag >> name >> port && tag == "PORT") ports_[name] = port;
    }
  }
  error = "the SMTP server did not become ready";
  // Stopping the child that never got ready keeps it from outliving the failed start.
  Stop();
  return false;
}

void SmtpServerProcess::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    bool reaped = false;
    // After SIGTERM the child gets up to 100 checks 20 ms apart, about two seconds, before SIGKILL
    // and a blocking wait reap it.
    for (int i = 0; i < 100 && !reaped; ++i) {
      reaped = waitpid(pid_, &status, WNOHANG) == pid_;
      if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!reaped) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
    // With pid_ and out_ reset, a second Stop, such as the destructor's after an explicit call,
    // does nothing.
    pid_ = -1;
  }
  if (out_ >= 0) close(out_);
  out_ = -1;
}

int SmtpServerProcess::Port(const std::string& listener) const {
  auto it = ports_.find(listener);
  // An unknown listener name gives 0.
  return it == ports_.end() ? 0 : it->second;
}

std::vector<SavedMessage> SmtpServerProcess::Messages() const {
  fs::path mail = fs::path(dir_) / "mail";
  std::map<long, fs::path> numbered;
  std::error_code ec;
  // A missing mail directory sets ec and yields an empty list instead of throwing.
  for (const auto& e : fs::directory_iterator(mail, ec)) {
    // The map orders the numeric stems as numbers, so 10.json comes after 9.json; a .json file
    // with a non-numeric stem makes std::stol throw.
    if (e.path().extension() == ".json") numbered[std::stol(e.path().stem().string())] = e.path();
  }
  std::vector<SavedMessage> out;
  for (const auto& [n, json] : numbered) {
    fs::path eml = json;
    // Each .json pairs with the .eml of the same number; a missing .eml reads as an empty string.
    eml.replace_extension(".eml");
    out.push_back({ReadFile(json), ReadFile(eml)});
  }
  return out;
}

void SmtpServerProcess::ClearMessages() {
  std::error_code ec;
  // Every entry is removed and any error is ignored.
  for (const auto& e : fs::directory_iterator(fs::path(dir_) / "mail", ec))
    fs::remove(e.path(), ec);
}

}  // namespace kurno::test
