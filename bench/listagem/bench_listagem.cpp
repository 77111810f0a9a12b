// Listing a folder of 100,000 files: kurnex DIRF beside `ls -1 DIR > file`
// and kurnex DIRD beside `ls -l DIR > file`, interleaved so that both see
// the same machine load. Prints the medians and their ratios.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs argv with standard output into `out`; returns the wall time in ms.
double RunOnce(std::vector<std::string> argv, const std::string& out) {
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  timespec a, b;
  clock_gettime(CLOCK_MONOTONIC, &a);
  pid_t pid;
  if (posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ) != 0) {
    std::perror(args[0]);
    std::exit(1);
  }
  int status;
  waitpid(pid, &status, 0);
  clock_gettime(CLOCK_MONOTONIC, &b);
  posix_spawn_file_actions_destroy(&fa);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", args[0]);
    std::exit(1);
  }
  return (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

size_t Lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return static_cast<size_t>(std::count(std::istreambuf_iterator<char>(in), {}, '\n'));
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
  const int files = argc > 2 ? std::atoi(argv[2]) : 100000;
  const std::string kurnex = argc > 3 ? argv[3] : KURNEX_PATH;
  char tmpl[] = "/tmp/kurnex-listagem-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl;
  const std::string orig = dir + "/orig";
  std::filesystem::create_directory(orig);
  // Names like the host's invoices, in mixed letter case and extensions.
  const char* formatos[] = {"NF%06d.xml", "nf%06d.XML", "Nf%06d.Xml", "NF%06d.txt", "nf%06d.pdf"};
  for (int i = 0; i < files; ++i) {
    char nome[32];
    std::snprintf(nome, sizeof nome, formatos[i % 5], i);
    const int fd = ::open((orig + "/" + nome).c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd < 0) return 1;
    ::close(fd);
  }
  std::ofstream(dir + "/Dir.InI") << "[EXECDIRF]\r\nPath_Origem=" << orig
                                  << "\r\nPath_Destino=" << dir
                                  << "/dirf.txt\r\n[EXECDIRD]\r\nPath_Origem=" << orig
                                  << "\r\nPath_Destino=" << dir << "/dird.txt\r\n";
  std::ofstream(dir + "/dirf.ins") << "DIRF|" << dir << "/|*.*\r\n";
  std::ofstream(dir + "/dirfx.ins") << "DIRF|" << dir << "/|*.xml\r\n";
  std::ofstream(dir + "/dird.ins") << "DIRD|" << dir << "/|NF*.*|D\r\n";
  std::ofstream(dir + "/dirdn.ins") << "DIRD|" << dir << "/|NF*.*|N\r\n";
  setenv("KURNEX_UI", "console", 1);
  const std::string nul = dir + "/stdout";
  const std::string ls1 = dir + "/ls1.txt";
  const std::string lsl = dir + "/lsl.txt";

  std::vector<double> kf, kfx, kd, kdn, l1, ll;
  for (int i = 0; i < 2; ++i) {  // warm the caches
    RunOnce({kurnex, dir + "/dirf.ins"}, nul);
    RunOnce({"ls", "-1", orig}, ls1);
  }
  for (int i = 0; i < runs; ++i) {
    kfx.push_back(RunOnce({kurnex, dir + "/dirfx.ins"}, nul));  // "*.*" runs last, for the check
    kf.push_back(RunOnce({kurnex, dir + "/dirf.ins"}, nul));
    l1.push_back(RunOnce({"ls", "-1", orig}, ls1));
    kd.push_back(RunOnce({kurnex, dir + "/dird.ins"}, nul));
    ll.push_back(RunOnce({"ls", "-l", orig}, lsl));
    kdn.push_back(RunOnce({kurnex, dir + "/dirdn.ins"}, nul));
  }
  // Every run must have listed the whole folder ("." and ".." too for DIRF).
  const size_t nf = Lines(dir + "/dirf.txt"), nd = Lines(dir + "/dird.txt");
  if (nf != static_cast<size_t>(files) + 2 || nd != static_cast<size_t>(files)) {
    std::fprintf(stderr, "unexpected listing: %zu and %zu lines\n", nf, nd);
    return 1;
  }
  std::filesystem::remove_all(dir);
  const double mf = Median(kf), m1 = Median(l1), md = Median(kd), ml = Median(ll),
               mdn = Median(kdn);
  std::printf("%d files, median of %d runs\n", files, runs);
  std::printf("kurnex DIRF *.*:        %8.1f ms\n", mf);
  std::printf("ls -1 DIR > file:       %8.1f ms\n", m1);
  std::printf("ratio DIRF / ls -1:     %8.2f (target <= 1.0)\n", mf / m1);
  std::printf("kurnex DIRF *.xml:      %8.1f ms (ratio %.2f)\n", Median(kfx), Median(kfx) / m1);
  std::printf("kurnex DIRD NF*.* D:    %8.1f ms\n", md);
  std::printf("kurnex DIRD NF*.* N:    %8.1f ms\n", mdn);
  std::printf("ls -l DIR > file:       %8.1f ms\n", ml);
  std::printf("ratio DIRD (D) / ls -l: %8.2f (target <= 1.0)\n", md / ml);
  std::printf("ratio DIRD (N) / ls -l: %8.2f (target <= 1.0)\n", mdn / ml);
  return 0;
}
