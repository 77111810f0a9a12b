// COP of a 200 MB file by kurnex (direct mode: one copy, no waits) beside
// `cp` of the same file to the same folder, interleaved so that both see the
// same machine load and the same page cache. Prints the medians and their
// ratio; each copy is checked byte for byte against the source.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/timed_run.h"

using kurno::bench::Median;
using kurno::bench::TimedRun;

static bool SameBytes(const std::string& a, const std::string& b) {
  FILE* fa = std::fopen(a.c_str(), "rb");
  FILE* fb = std::fopen(b.c_str(), "rb");
  bool same = fa && fb;
  std::vector<char> ba(1 << 20), bb(1 << 20);
  while (same) {
    size_t na = std::fread(ba.data(), 1, ba.size(), fa);
    size_t nb = std::fread(bb.data(), 1, bb.size(), fb);
    same = na == nb && std::memcmp(ba.data(), bb.data(), na) == 0;
    if (na == 0) break;
  }
  if (fa) std::fclose(fa);
  if (fb) std::fclose(fb);
  return same;
}

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 9;
  const char* base = argc > 2 ? argv[2] : "/tmp";
  const std::string kurnex = argc > 3 ? argv[3] : KURNEX_PATH;
  std::string dir = std::string(base) + "/kurnex-copia-XXXXXX";
  if (!mkdtemp(dir.data())) return 1;
  const std::string src = dir + "/origem.bin";
  const std::string dk = dir + "/destino-kurnex.bin";
  const std::string dc = dir + "/destino-cp.bin";
  {
    // 200 MB of bytes that no file system compresses or deduplicates.
    FILE* f = std::fopen(src.c_str(), "wb");
    std::vector<uint64_t> block(1 << 17);
    uint64_t x = 88172645463325252ull;
    for (int i = 0; i < 200 * 1024 * 1024 / static_cast<int>(block.size() * 8); ++i) {
      for (auto& v : block) v = (x ^= x << 13, x ^= x >> 7, x ^= x << 17);
      std::fwrite(block.data(), 8, block.size(), f);
    }
    std::fclose(f);
  }
  setenv("KURNEX_UI", "console", 1);
  std::vector<double> k, c;
  for (int i = -1; i < runs; ++i) {  // the first round warms the caches
    unlink(dk.c_str());
    unlink(dc.c_str());
    const double tk = TimedRun({kurnex, "COP", src, dk});
    const double tc = TimedRun({"cp", src, dc});
    if (i >= 0) k.push_back(tk), c.push_back(tc);
  }
  const bool ok = SameBytes(src, dk) && SameBytes(src, dc);
  unlink(dk.c_str());
  unlink(dc.c_str());
  unlink(src.c_str());
  rmdir(dir.c_str());
  if (!ok) {
    std::fprintf(stderr, "a copy differs from its source\n");
    return 1;
  }
  const double mk = Median(k), mc = Median(c);
  std::printf("kurnex COP of 200 MB in %s: median %.1f ms over %d runs\n", base, mk, runs);
  std::printf("cp of the same file:        median %.1f ms\n", mc);
  std::printf("ratio kurnex / cp:          %.2f (target <= 1.2)\n", mk / mc);
  return 0;
}
