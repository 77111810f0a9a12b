// Peak memory of the mail component composing and sending a message with a
// 25 MB attachment to the real loopback server, as a multiple of the
// attachment, beside Python's email + smtplib doing the same in this run.
// Each sender runs in a process of its own and measures the growth of its
// peak resident memory from just before composing to after the send.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "mail/mailer/mailer.h"
#include "net/support/smtp_server_process.h"

namespace {

constexpr size_t kAttachment = 25u << 20;

long StatusBytes(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(in, line)) {
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size())) * 1024;
  }
  return 0;
}

// In a child process: compose and send; writes the peak growth to `out`.
long MailerPeak(int port, const std::string& file) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    long growth = -1;
    {
      std::ofstream("/proc/self/clear_refs") << "5";
      const long base = StatusBytes("VmRSS");
      kurno::mailer::TMailer m;
      m.SetHost("127.0.0.1");
      m.SetPort(std::to_string(port));
      m.TimeOut = 120000;
      m.From = "bench@example.test";
      m.AddAddress("bob@example.test");
      m.Subject = "bench";
      m.IsHTML = true;
      m.Body = {"<html><body><p>anexo</p></body></html>"};
      try {
        m.AddAttachment(file, "anexo.bin", kurno::mailer::TMailAttachmentDisposition::adAttachment);
        m.Send(false);
        growth = StatusBytes("VmHWM") - base;
      } catch (const std::exception& e) {
        std::fprintf(stderr, "send failed: %s\n", e.what());
      }
    }
    dprintf(fds[1], "%ld\n", growth);
    _exit(growth < 0 ? 1 : 0);
  }
  close(fds[1]);
  char buf[64] = {};
  const ssize_t n = read(fds[0], buf, sizeof buf - 1);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return n > 0 ? std::atol(buf) : -1;
}

long PythonPeak(int port, const std::string& file) {
  const std::string command = std::string("python3 ") + KURNO_MAILER_BENCH_DIR +
                              "/email_send.py 127.0.0.1 " + std::to_string(port) + " " + file;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return -1;
  char buf[64] = {};
  const bool got = fgets(buf, sizeof buf, p) != nullptr;
  pclose(p);
  return got ? std::atol(buf) : -1;
}

}  // namespace

int main() {
  kurno::test::SmtpServerProcess server;
  std::string error;
  kurno::test::Listener open{"open", false, false, {}, true, 0, "", false};
  if (!server.Start({open}, {}, error, true)) {
    std::fprintf(stderr, "server: %s\n", error.c_str());
    return 1;
  }
  const std::string file = server.Folder() + "/anexo.bin";
  {
    std::mt19937_64 random(42);
    std::string bytes(kAttachment, '\0');
    for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
      const uint64_t v = random();
      bytes.replace(i, 8, reinterpret_cast<const char*>(&v), 8);
    }
    std::ofstream(file, std::ios::binary) << bytes;
  }
  const int port = server.Port("open");
  const long ours = MailerPeak(port, file);
  const long python = PythonPeak(port, file);
  if (ours < 0 || python < 0) {
    std::fprintf(stderr, "a send failed (ours %ld, python %ld)\n", ours, python);
    return 1;
  }
  const double mb = 1024.0 * 1024.0;
  std::printf("25 MB attachment, compose + send, peak memory growth:\n");
  std::printf("  TMailer                 %7.1f MB = %.2f x the attachment (target <= 4)\n",
              ours / mb, static_cast<double>(ours) / kAttachment);
  std::printf("  Python email + smtplib  %7.1f MB = %.2f x the attachment\n", python / mb,
              static_cast<double>(python) / kAttachment);
  std::printf("  ratio TMailer / Python  %.2f\n", static_cast<double>(ours) / python);
  return static_cast<double>(ours) / kAttachment <= 4.0 ? 0 : 2;
}
