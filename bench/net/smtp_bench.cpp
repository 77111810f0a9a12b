// Delivers 500 messages of 10 KB to the loopback SMTP server, reconnecting
// for each message as the mail component does, and prints the rate beside
// Python's smtplib sending the same prebuilt bytes to the same server in the
// same run. Rounds alternate between the two; the best round of each counts.
//
//   bench_smtp [COUNT] [ROUNDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mail/smtp/smtpclient.h"
#include "net/support/smtp_server_process.h"

namespace {

using Clock = std::chrono::steady_clock;

// Six header lines, a blank line, then body lines, counted so that the total with CR LF after
// every line lands on 10 * 1024 bytes.
std::vector<std::string> TenKilobyteMessage() {
  std::vector<std::string> lines = {"From: Bench <bench@example.test>",
                                    "To: bob@example.test",
                                    "Subject: benchmark",
                                    "MIME-Version: 1.0",
                                    "Content-Type: text/plain; charset=ISO-8859-1",
                                    ""};
  size_t size = 0;
  // Each line is counted with the two bytes of the CR LF it carries on the wire.
  for (const auto& l : lines) size += l.size() + 2;
  const std::string body =
      "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod te";
  for (int i = 0; size < 10 * 1024; ++i) {
    // Every tenth line starts with a dot, so the stuffing is exercised.
    std::string line = (i % 10 == 0 ? "." : "") + body;
    // Only the last line gets shortened, to the bytes still missing. The loop then stops because
    // `size` reaches 10240.
    line.resize(std::min(line.size(), 10 * 1024 - size - 2));
    size += line.size() + 2;
    lines.push_back(line);
  }
  return lines;
}

// One client is reused, but every message goes through its own Login through Logout, so a fresh
// connection each time. Any failed step ends the program, since a partial rate would mean nothing.
// `size` is the message's byte count as written to the file.
double KurnoRound(int port, int count, const std::vector<std::string>& lines, int32_t size) {
  kurno::smtp::TSmtpClient c;
  c.TargetHost = "127.0.0.1";
  c.TargetPort = std::to_string(port);
  c.Timeout = 30000;
  auto start = Clock::now();
  for (int i = 0; i < count; ++i) {
    if (!c.Login() || !c.MailFrom("bench@example.test", size) || !c.MailTo("bob@example.test") ||
        !c.MailData(lines) || !c.Logout()) {
      std::fprintf(stderr, "delivery %d failed: %s (%s)\n", i, c.ResultString().c_str(),
                   c.Sock().LastErrorDesc().c_str());
      std::exit(1);
    }
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The script path and message file are quoted for the shell. The script's first output line holds
// its elapsed seconds, which atof reads. Missing output or a non-zero exit ends the program.
double PythonRound(int port, int count, const std::string& messageFile) {
  std::string script = kurno::test::SourceDir() + "/bench/net/smtplib_send.py";
  std::string cmd = "/usr/bin/python3 '" + script + "' 127.0.0.1 " + std::to_string(port) + " " +
                    std::to_string(count) + " '" + messageFile + "'";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[64] = {};
  bool got = std::fgets(buf, sizeof buf, p) != nullptr;
  int rc = pclose(p);
  if (!got || rc != 0) {
    std::fprintf(stderr, "the smtplib reference failed\n");
    std::exit(1);
  }
  return std::atof(buf);
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 500;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  // The server runs outside this process. `Port` gives the number its "bench" listener got.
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

  const auto lines = TenKilobyteMessage();
  std::string bytes;
  for (const auto& l : lines) bytes += l + "\r\n";
  // The file holds the very bytes counted into `size`, CR LF included, so both sides send
  // identical messages.
  const std::string messageFile = server.Folder() + "/message.eml";
  std::ofstream(messageFile, std::ios::binary) << bytes;
  const auto size = static_cast<int32_t>(bytes.size());

  // Warm both sides (and the server's first connections) before measuring.
  KurnoRound(port, 20, lines, size);
  PythonRound(port, 20, messageFile);
  server.ClearMessages();

  double bestKurno = 1e9, bestPython = 1e9;
  for (int r = 0; r < rounds; ++r) {
    bestKurno = std::min(bestKurno, KurnoRound(port, count, lines, size));
    bestPython = std::min(bestPython, PythonRound(port, count, messageFile));
    // Each round must leave exactly `count` messages from each side. A delivery the server lost
    // would break the equal comparison.
    size_t saved = server.Messages().size();
    if (saved != static_cast<size_t>(2 * count)) {
      std::fprintf(stderr, "the server stored %zu messages, expected %d\n", saved, 2 * count);
      return 1;
    }
    server.ClearMessages();
  }
  // Rates come from the best round. For example, 500 messages in 0.25 s give 2000 messages/s.
  const double kurnoRate = count / bestKurno;
  const double pythonRate = count / bestPython;
  std::printf("smtp: %d messages of %zu bytes, one connection each, best of %d rounds\n", count,
              bytes.size(), rounds);
  std::printf("  kurno TSmtpClient : %8.1f messages/s\n", kurnoRate);
  std::printf("  python smtplib    : %8.1f messages/s\n", pythonRate);
  std::printf("  ratio             : %8.2fx\n", kurnoRate / pythonRate);
  return 0;
}
