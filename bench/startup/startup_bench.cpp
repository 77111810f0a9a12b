// Start-up cost: kurnex running a one-line FEX instruction file, beside
// /bin/true, interleaved so that both see the same machine load. Prints the
// medians and their ratio.
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

static double RunOnce(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  timespec a, b;
  clock_gettime(CLOCK_MONOTONIC, &a);
  pid_t pid;
  if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
    std::perror(args[0]);
    std::exit(1);
  }
  int status;
  waitpid(pid, &status, 0);
  clock_gettime(CLOCK_MONOTONIC, &b);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", args[0]);
    std::exit(1);
  }
  return (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6;
}

static double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 500;
  const std::string kurnex = argc > 2 ? argv[2] : KURNEX_PATH;
  char dir[] = "/tmp/kurnex-bench-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  const std::string instr = std::string(dir) + "/instr.txt";
  std::ofstream(instr) << "FEX|" << instr << "\r\n";
  setenv("KURNEX_UI", "console", 1);

  std::vector<double> k, t;
  for (int i = 0; i < 20; ++i) RunOnce({kurnex, instr}), RunOnce({"/bin/true"});  // warm caches
  for (int i = 0; i < runs; ++i) {
    k.push_back(RunOnce({kurnex, instr}));
    t.push_back(RunOnce({"/bin/true"}));
  }
  std::string ret = std::string(dir) + "/instr.ret";
  std::ifstream in(ret);
  std::string line;
  std::getline(in, line);
  if (line != "True\r") {
    std::fprintf(stderr, "unexpected result file content\n");
    return 1;
  }
  unlink(ret.c_str());
  unlink(instr.c_str());
  rmdir(dir);
  const double mk = Median(k), mt = Median(t);
  std::printf("kurnex one-line FEX file: median %.3f ms over %d runs\n", mk, runs);
  std::printf("/bin/true:                median %.3f ms\n", mt);
  std::printf("ratio kurnex / true:      %.2f (target <= 2.0)\n", mk / mt);
  return 0;
}
