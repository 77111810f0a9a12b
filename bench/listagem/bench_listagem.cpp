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

#include "support/timed_run.h"

extern char** environ;

namespace {

using kurno::bench::Median;
using kurno::bench::TimedRun;

// Counts newline bytes, so a last line without one is not counted; a file that cannot be opened
// counts zero.
size_t Lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return static_cast<size_t>(std::count(std::istreambuf_iterator<char>(in), {}, '\n'));
}

}  // namespace

int main(int argc, char** argv) {
  // Optional arguments in order: run count, file count, kurnex path; each missing one takes its
  // default.
  const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
  const int files = argc > 2 ? std::atoi(argv[2]) : 100000;
  const std::string kurnex = argc > 3 ? argv[3] : KURNEX_PATH;
  // mkdtemp writes the new folder's name over the XXXXXX in tmpl itself.
  char tmpl[] = "/tmp/kurnex-listagem-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl;
  const std::string orig = dir + "/orig";
  std::filesystem::create_directory(orig);
  // Names like the host's invoices, in mixed letter case and extensions.
  const char* formatos[] = {"NF%06d.xml", "nf%06d.XML", "Nf%06d.Xml", "NF%06d.txt", "nf%06d.pdf"};
  // The five formats cycle by i % 5: file 7 becomes "Nf000007.Xml" and file 10 "NF000010.xml".
  for (int i = 0; i < files; ++i) {
    char nome[32];
    std::snprintf(nome, sizeof nome, formatos[i % 5], i);
    // The files stay empty; only their names count for a listing.
    const int fd = ::open((orig + "/" + nome).c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd < 0) return 1;
    ::close(fd);
  }
  // Dir.InI names dirf.txt and dird.txt as the outputs of the two commands; the line check below
  // reads those files.
  std::ofstream(dir + "/Dir.InI") << "[EXECDIRF]\r\nPath_Origem=" << orig
                                  << "\r\nPath_Destino=" << dir
                                  << "/dirf.txt\r\n[EXECDIRD]\r\nPath_Origem=" << orig
                                  << "\r\nPath_Destino=" << dir << "/dird.txt\r\n";
  // Each .ins file holds one pipe-separated line: the command, this folder, a mask and, for DIRD,
  // D or N; the two DIRD files differ only in that last field.
  std::ofstream(dir + "/dirf.ins") << "DIRF|" << dir << "/|*.*\r\n";
  std::ofstream(dir + "/dirfx.ins") << "DIRF|" << dir << "/|*.xml\r\n";
  std::ofstream(dir + "/dird.ins") << "DIRD|" << dir << "/|NF*.*|D\r\n";
  std::ofstream(dir + "/dirdn.ins") << "DIRD|" << dir << "/|NF*.*|N\r\n";
  setenv("KURNEX_UI", "console", 1);
  // kurnex's standard output is sent to this file, while each ls writes its own file, matching the
  // "ls > file" in the printout.
  const std::string nul = dir + "/stdout";
  const std::string ls1 = dir + "/ls1.txt";
  const std::string lsl = dir + "/lsl.txt";

  std::vector<double> kf, kfx, kd, kdn, l1, ll;
  // Two untimed rounds whose times are thrown away.
  for (int i = 0; i < 2; ++i) {  // warm the caches
    TimedRun({kurnex, dir + "/dirf.ins"}, nul.c_str());
    TimedRun({"ls", "-1", orig}, ls1.c_str());
  }
  // Each round runs the six commands in a fixed order, every kurnex run next to its ls counterpart
  // so both meet the same load.
  for (int i = 0; i < runs; ++i) {
    kfx.push_back(
        TimedRun({kurnex, dir + "/dirfx.ins"}, nul.c_str()));  // "*.*" runs last, for the check
    kf.push_back(TimedRun({kurnex, dir + "/dirf.ins"}, nul.c_str()));
    l1.push_back(TimedRun({"ls", "-1", orig}, ls1.c_str()));
    kd.push_back(TimedRun({kurnex, dir + "/dird.ins"}, nul.c_str()));
    ll.push_back(TimedRun({"ls", "-l", orig}, lsl.c_str()));
    kdn.push_back(TimedRun({kurnex, dir + "/dirdn.ins"}, nul.c_str()));
  }
  // Every run must have listed the whole folder ("." and ".." too for DIRF).
  const size_t nf = Lines(dir + "/dirf.txt"), nd = Lines(dir + "/dird.txt");
  // dird.txt holds the last DIRD N run, the last command of each round; for 100,000 files dirf.txt
  // must have 100,002 lines. A mismatch returns before remove_all, leaving the folder.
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
  // Both DIRF masks are set against the same ls -1 median; below 1 means kurnex was faster, e.g.
  // 40 ms against 50 ms prints 0.80.
  std::printf("kurnex DIRF *.xml:      %8.1f ms (ratio %.2f)\n", Median(kfx), Median(kfx) / m1);
  std::printf("kurnex DIRD NF*.* D:    %8.1f ms\n", md);
  std::printf("kurnex DIRD NF*.* N:    %8.1f ms\n", mdn);
  std::printf("ls -l DIR > file:       %8.1f ms\n", ml);
  std::printf("ratio DIRD (D) / ls -l: %8.2f (target <= 1.0)\n", md / ml);
  std::printf("ratio DIRD (N) / ls -l: %8.2f (target <= 1.0)\n", mdn / ml);
  return 0;
}
