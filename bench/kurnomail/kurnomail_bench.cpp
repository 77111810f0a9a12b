// Sends a batch of messages (an HTML body and a 10 KB PDF each) to the
// loopback SMTP server twice per round: once with the built program,
// "kurnomail --send" over a batch list, start-up and all; once with the mail
// component alone, composing and sending the same messages in this process.
// Rounds alternate; the best round of each counts. KurnoMail's own work is
// the difference: the figure is the ratio of the two times.
//
//   bench_kurnomail [COUNT] [ROUNDS]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mail/mailer/mailer.h"
#include "net/support/smtp_server_process.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// The lines KurnoMail builds for this body and attachment.
std::vector<std::string> HtmlLines() {
  return {R"(<html><head><meta http-equiv="content-type" content="text/html; charset=UTF-8">)"
          "Prezado cliente,<br />",
          "segue o boleto do mês.<br />", "</head>", R"(<body text="#000000" bgcolor="#FFFFFF">)",
          "</body></html>"};
}

// Wall time and the CPU time (user + system) of our side, in seconds.
struct Times {
  double wall = 1e9;
  double cpu = 1e9;
  void KeepBest(const Times& t) {
    wall = std::min(wall, t.wall);
    cpu = std::min(cpu, t.cpu);
  }
};

double Seconds(const timeval& tv) {
  return tv.tv_sec + tv.tv_usec / 1e6;
}
double CpuSeconds(const rusage& u) {
  return Seconds(u.ru_utime) + Seconds(u.ru_stime);
}

Times ProgramRound(const fs::path& drive, int port) {
  const std::string env = "KURNO_DRIVE_X=" + drive.string();
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) {
    if (std::string(*e).rfind("KURNO_DRIVE_X=", 0) != 0) envStore.emplace_back(*e);
  }
  envStore.push_back(env);
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = {KURNOMAIL_PATH,  "--send", "X",
                                   R"(X:\MAILCOB)", "",       R"(X:\lote.txt)"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&fa);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "kurnomail --send failed (port %d)\n", port);
    std::exit(1);
  }
  return {seconds, CpuSeconds(usage)};
}

Times ComponentRound(const fs::path& drive, int port, int count) {
  kurno::mailer::TMailer m;
  m.SetHost("127.0.0.1");
  m.SetPort(std::to_string(port));
  m.OnMailException = [](const kurno::mailer::TMailer&, const kurno::mailer::EMailError& e, bool&) {
    std::fprintf(stderr, "send failed: %s\n", e.what());
  };
  const std::string pdf = (drive / "boleto.pdf").string();
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  const auto start = Clock::now();
  for (int i = 0; i < count; ++i) {
    m.Clear();
    m.IsHTML = true;
    m.Subject = "Boleto - " + std::to_string(i + 1);
    m.From = "loja@example.com";
    m.FromName = "Loja";
    m.AddAddress("cliente" + std::to_string(i) + "@example.com", "");
    m.ReadingConfirmation = true;
    m.Body = HtmlLines();
    m.AddAttachment(pdf);
    m.Send(false);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  return {seconds, CpuSeconds(after) - CpuSeconds(before)};
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 200;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 6;
  kurno::test::SmtpServerProcess server;
  std::string error;
  kurno::test::Listener bench;
  bench.name = "bench";
  bench.parse = false;
  if (!server.Start({bench}, {}, error, true)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const int port = server.Port("bench");

  const fs::path drive = fs::path(server.Folder()) / "drive";
  fs::create_directories(drive);
  std::string pdf = "%PDF-1.4\n";
  for (int i = 0; pdf.size() < 10 * 1024; ++i) pdf.push_back(static_cast<char>(i * 31));
  WriteFile(drive / "boleto.pdf", pdf);
  WriteFile(drive / "corpo.txt", "Prezado cliente,\r\nsegue o boleto do m\xEAs.\r\n");
  WriteFile(drive / "MAILCOB.ini",
            "[Email]\r\nFrom=loja@example.com\r\nFromName=Loja\r\n"
            "Host=127.0.0.1\r\nUser=\r\nPort=" +
                std::to_string(port) + "\r\nBodyFile=X:\\corpo.txt\r\nSubject=Boleto - 0\r\n");
  std::string list;
  for (int i = 0; i < count; ++i) {
    list += std::to_string(i) + " Cliente|cliente" + std::to_string(i) +
            "@example.com|X:\\boleto.pdf\r\n";
  }
  WriteFile(drive / "lote.txt", list);

  // Warm both (page cache, the server's first connections) before measuring.
  ComponentRound(drive, port, 10);
  ProgramRound(drive, port);
  server.ClearMessages();

  Times program, component;
  for (int r = 0; r < rounds; ++r) {
    // Each goes first in every other round, so neither always meets a
    // server still busy with the other's messages.
    if (r % 2 == 0) program.KeepBest(ProgramRound(drive, port));
    component.KeepBest(ComponentRound(drive, port, count));
    if (r % 2 == 1) program.KeepBest(ProgramRound(drive, port));
    const size_t saved = server.Messages().size();
    if (saved != static_cast<size_t>(2 * count)) {
      std::fprintf(stderr, "the server stored %zu messages, expected %d\n", saved, 2 * count);
      return 1;
    }
    server.ClearMessages();
  }
  std::printf("kurnomail: a batch of %d messages (HTML body, 10 KB PDF), best of %d rounds\n",
              count, rounds);
  std::printf("                          wall time             CPU time (our side)\n");
  std::printf("  kurnomail --send     : %7.3f s (%6.1f msg/s)  %7.3f s\n", program.wall,
              count / program.wall, program.cpu);
  std::printf("  mail component alone : %7.3f s (%6.1f msg/s)  %7.3f s\n", component.wall,
              count / component.wall, component.cpu);
  std::printf("  kurnomail / component: %7.3f (%+.1f%%)          %7.3f (%+.1f%%)\n",
              program.wall / component.wall, (program.wall / component.wall - 1) * 100,
              program.cpu / component.cpu, (program.cpu / component.cpu - 1) * 100);
  return 0;
}
