// Started by the program-start tests: writes what it was started with to the
// file named by MOSTRA_ARGS_SAIDA (through a temporary name, so the file
// appears whole): a first line "sid=<0|1> fds=<n> ppid=<n>" (whether it leads
// a session of its own, how many descriptors it holds, its parent), then
// each argument after the program name followed by a NUL byte.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* saida = std::getenv("MOSTRA_ARGS_SAIDA");
  if (!saida) return 2;
  int fds = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (dirent* e = readdir(d)) fds += e->d_name[0] != '.';
    closedir(d);
    --fds;  // the listing's own descriptor
  }
  std::string texto = "sid=" + std::to_string(getsid(0) == getpid()) +
                      " fds=" + std::to_string(fds) + " ppid=" + std::to_string(getppid()) + "\n";
  for (int i = 1; i < argc; ++i) {
    texto += argv[i];
    texto += '\0';
  }
  const std::string temp = std::string(saida) + ".tmp";
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return 3;
  std::fwrite(texto.data(), 1, texto.size(), f);
  std::fclose(f);
  return std::rename(temp.c_str(), saida) == 0 ? 0 : 4;
}
