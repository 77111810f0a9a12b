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

#include "support/timed_run.h"

using kurno::bench::Median;
using kurno::bench::TimedRun;

// Defaults to 500 timed pairs. The second argument replaces the kurnex path fixed at build time.
int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 500;
  const std::string kurnex = argc > 2 ? argv[2] : KURNEX_PATH;
  char dir[] = "/tmp/kurnex-bench-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  const std::string instr = std::string(dir) + "/instr.txt";
  // The one-line file carries its own path and ends in CR LF. kurnex writes instr.ret beside it,
  // which is checked after the runs.
  std::ofstream(instr) << "FEX|" << instr << "\r\n";
  setenv("KURNEX_UI", "console", 1);

  std::vector<double> k, t;
  // Twenty untimed pairs fill the file and program caches first.
  for (int i = 0; i < 20; ++i) TimedRun({kurnex, instr}), TimedRun({"/bin/true"});  // warm caches
  // Runs alternate one by one, so machine load affects both series alike.
  for (int i = 0; i < runs; ++i) {
    k.push_back(TimedRun({kurnex, instr}));
    t.push_back(TimedRun({"/bin/true"}));
  }
  std::string ret = std::string(dir) + "/instr.ret";
  std::ifstream in(ret);
  std::string line;
  std::getline(in, line);
  // getline drops only the LF, so the CR stays and must match.
  if (line != "True\r") {
    std::fprintf(stderr, "unexpected result file content\n");
    return 1;
  }
  unlink(ret.c_str());
  unlink(instr.c_str());
  rmdir(dir);
  // Median returns the upper middle value when the count is even.
  const double mk = Median(k), mt = Median(t);
  std::printf("kurnex one-line FEX file: median %.3f ms over %d runs\n", mk, runs);
  std::printf("/bin/true:                median %.3f ms\n", mt);
  std::printf("ratio kurnex / true:      %.2f (target <= 2.0)\n", mk / mt);
  return 0;
}
