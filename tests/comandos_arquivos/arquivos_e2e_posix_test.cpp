// The built kurnex copying under a file-size limit, which only POSIX sets
// on a program it starts.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "arquivos_pasta.h"

namespace kurno::testing {
namespace {

// A copy cut short by a file-size limit leaves the old destination whole,
// whether the program is told (SIGXFSZ ignored: the write fails and the
// temporary file is removed) or killed part way.
TEST(ArquivosE2e, InterruptedCopyLeavesTheOldDestination) {
  for (bool ignora : {true, false}) {
    Pasta d;
    WriteFile(d.P("grande"), std::string(4 << 20, 'g'));
    WriteFile(d.P("destino"), "antigo");
    WriteFile(d.P("instr.txt"), d.Expande("COPS|{D}/grande|{D}/destino"));
    const std::string prog = BinDir() + "/kurnex";
    const std::string instr = d.P("instr.txt");
    std::vector<std::string> env = d.Env();
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      rlimit lim{1 << 20, 1 << 20};
      ::setrlimit(RLIMIT_FSIZE, &lim);
      ::signal(SIGXFSZ, ignora ? SIG_IGN : SIG_DFL);
      for (auto& e : env) ::putenv(e.data());
      ::execl(prog.c_str(), prog.c_str(), instr.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_EQ(ReadFile(d.P("destino")), "antigo") << ignora;
    EXPECT_EQ(ReadFile(d.P("grande")).size(), size_t{4} << 20);
    if (ignora) {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0);
      EXPECT_EQ(ReadFile(d.P("instr.ret")), "False\r\n");
      EXPECT_EQ(d.Nomes(),
                (std::vector<std::string>{"destino", "grande", "instr.ret", "instr.txt"}));
    } else {
      EXPECT_TRUE(WIFSIGNALED(status));
    }
  }
}

}  // namespace
}  // namespace kurno::testing
