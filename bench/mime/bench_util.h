/*
 * Runs benchmark children and builds their input data. RunChild starts a program with
 * posix_spawnp, optionally collects its standard output through a pipe, then reaps it with wait4
 * and fills a ChildRun with wall time, peak resident memory and exit code. BestOf times a callable
 * several times and keeps the smallest. RandomBytes and PortugueseText build inputs that depend
 * only on their seed, and WriteFile stores them for the reference programs to read.
 */
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

// The children get this process's environment through `environ`.
extern char** environ;

// Helpers of the MIME benchmarks: child processes timed from outside, with
// their peak resident memory, and the test data.
namespace kurno::bench {

// Left untouched when the pipe or the spawn fails, so `status` then stays -1.
struct ChildRun {
  double seconds = 0;  // wall time from spawn to exit
  long maxRssKb = 0;   // peak resident memory of the child
  int status = -1;     // exit code, -1 when it did not exit normally
  std::string output;  // its standard output
};

// Runs `argv` with standard output captured (or thrown away) and waits for it.
inline ChildRun RunChild(const std::vector<std::string>& argv, bool captureOutput) {
  ChildRun run;
  int pipeFds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (captureOutput) {
    if (pipe(pipeFds) != 0) return run;
    // The child's standard output becomes the pipe's write end. The read end is closed in the
    // child, so the parent alone holds it.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  } else {
    // Without capture, the child's standard output is reopened on /dev/null so it cannot mix into
    // the benchmark's own report.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  std::vector<char*> args;
  // The pointers stay valid only while `argv` lives, which covers the spawn.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The clock starts before the spawn, so `seconds` includes process creation and exec.
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its copy of the write end, or the read loop below would never see end of
  // file.
  if (captureOutput) close(pipeFds[1]);
  if (rc != 0) {
    if (captureOutput) close(pipeFds[0]);
    return run;
  }
  if (captureOutput) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, n);
    close(pipeFds[0]);
  }
  int status = 0;
  rusage usage{};
  // wait4 reaps the child and fills `usage`. ru_maxrss is the child's peak resident size, in
  // kilobytes on Linux.
  wait4(pid, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.maxRssKb = usage.ru_maxrss;
  // A child ended by a signal reports -1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Seconds taken by `f`, the best of `rounds` runs.
template <class F>
double BestOf(int rounds, F&& f) {
  // A start of 1e9 lets the first round always replace it; with zero rounds, 1e9 is returned.
  double best = 1e9;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// Each 64-bit draw fills eight bytes, lowest byte first. A tail shorter than eight takes the low
// byte of one draw per byte. For example, n = 10 uses one draw for bytes 0–7 and two more for
// bytes 8 and 9. The same seed always yields the same bytes.
inline std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::string out(n, '\0');
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const uint64_t v = gen();
    for (int k = 0; k < 8; ++k) out[i + k] = static_cast<char>(v >> (8 * k));
  }
  for (; i < n; ++i) out[i] = static_cast<char>(gen());
  return out;
}

// Portuguese prose in ISO-8859-1, lines of about 70 characters ended by CR LF.
inline std::string PortugueseText(size_t n, unsigned seed) {
  // Some literals are split after a hex escape, as in "c\xF3" "digo". Without the split, a
  // following letter that is a hex digit would be read into the escape. The lone "=" is a
  // character a quoted-printable encoder must escape.
  static const char* const kWords[] = {"a",
                                       "nota",
                                       "fiscal",
                                       "eletr\xF4nica",
                                       "de",
                                       "venda",
                                       "n\xE3o",
                                       "foi",
                                       "emitida",
                                       "porque",
                                       "o",
                                       "c\xF3"
                                       "digo",
                                       "do",
                                       "munic\xEDpio",
                                       "est\xE1",
                                       "incorreto",
                                       "informa\xE7\xE3o",
                                       "pagamento",
                                       "cobran\xE7"
                                       "a",
                                       "at\xE9",
                                       "m\xEAs",
                                       "pr\xF3ximo",
                                       "S\xE3o",
                                       "Jo\xE3o",
                                       "endere\xE7o",
                                       "n\xFAmero",
                                       "valor",
                                       "total",
                                       "R$",
                                       "1.234,56",
                                       "cliente",
                                       "aten\xE7\xE3o",
                                       "voc\xEA",
                                       "tamb\xE9m",
                                       "pe\xE7"
                                       "as",
                                       "op\xE7\xF5"
                                       "es",
                                       "condi\xE7\xF5"
                                       "es",
                                       "e",
                                       "com",
                                       "para",
                                       "que",
                                       "uma",
                                       "empresa",
                                       "Bras\xEDlia",
                                       "mai\xFA"
                                       "sculas",
                                       "=",
                                       "100%"};
  std::mt19937 gen(seed);
  std::string out;
  // The loop stops after overshooting `n` by at most one word, a space and CR LF, so this one
  // reservation is enough.
  out.reserve(n + 128);
  size_t lineStart = 0;
  while (out.size() < n) {
    const char* w = kWords[gen() % std::size(kWords)];
    // A space goes only between words, never at the start of a line.
    if (out.size() > lineStart) out.push_back(' ');
    out += w;
    // A line breaks once it passes 68 characters, so lines run from 69 to 68 plus the last word.
    // For example, a line at 66 characters followed by " pagamento" reaches 76 and is ended there.
    if (out.size() - lineStart > 68) {
      out += "\r\n";
      lineStart = out.size();
    }
  }
  // The cut to exactly `n` bytes may fall inside a word or between CR and LF.
  out.resize(n);
  return out;
}

inline bool WriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose is checked too, since buffered bytes are flushed only then and that flush can fail.
  return std::fclose(f) == 0 && ok;
}

}  // namespace kurno::bench
