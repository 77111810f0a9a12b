// The built kurnex doing file commands through instruction files and direct
// mode: result files and the state of the disk, compared byte for byte.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "support/process.h"

namespace kurno::testing {
namespace {

namespace sfs = std::filesystem;

struct Pasta {
  TempDir dir;
  std::string P(const std::string& nome) const { return dir / nome; }
  std::string Expande(std::string t) const {
    for (size_t p; (p = t.find("{D}")) != std::string::npos;) t.replace(p, 3, dir.path().string());
    return t;
  }
  std::vector<std::string> Env() const {
    return {"KURNEX_UI=console", "KURNEX_TEMP_DIR=" + P("Temp"), "KURNO_CODEPAGE="};
  }
  RunResult Kurnex(std::vector<std::string> args) const {
    for (auto& a : args) a = Expande(a);
    args.insert(args.begin(), BinDir() + "/kurnex");
    return Run(args, Env(), dir.path().string());
  }
  RunResult Instrucoes(const std::string& linhas) const {
    WriteFile(P("instr.txt"), Expande(linhas));
    return Kurnex({P("instr.txt")});
  }
  std::vector<std::string> Nomes() const {
    std::vector<std::string> n;
    for (const auto& e : sfs::recursive_directory_iterator(dir.path())) {
      n.push_back(sfs::relative(e.path(), dir.path()));
    }
    std::sort(n.begin(), n.end());
    return n;
  }
};

TEST(ArquivosE2e, InstructionFileCopiesRenamesAndDeletes) {
  Pasta d;
  WriteFile(d.P("nota.xml"), "<nota/>");
  sfs::create_directories(d.P("velha/sub"));
  WriteFile(d.P("velha/sub/x"), "x");
  RunResult r = d.Instrucoes(
      "COP|{D}/nota.xml|{D}/cópia.xml\r\n"
      "REN|{D}/cópia.xml|{D}/renomeada.xml\r\n"
      "DELT|{D}/velha\r\n"
      "COPS|{D}/renomeada.xml|{D}/final.xml\r\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(d.P("instr.ret")), "True\r\n");
  EXPECT_EQ(d.Nomes(), (std::vector<std::string>{"final.xml", "instr.ret", "instr.txt", "nota.xml",
                                                 "renomeada.xml"}));
  EXPECT_EQ(ReadFile(d.P("final.xml")), "<nota/>");

  // The last line fails: REN onto a name that exists.
  r = d.Instrucoes("REN|{D}/final.xml|{D}/nota.xml");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(d.P("instr.ret")), "False\r\n");
  EXPECT_EQ(ReadFile(d.P("nota.xml")), "<nota/>");
}

TEST(ArquivosE2e, DirectMode) {
  Pasta d;
  WriteFile(d.P("a"), "a");
  EXPECT_EQ(d.Kurnex({"COP", "{D}/a", "{D}/b"}).exitCode, 0);
  EXPECT_EQ(d.Kurnex({"ren", "{D}/b", "{D}/c d"}).exitCode, 0);
  RunResult r = d.Kurnex({"REN", "{D}/a"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find("Falta Parâmetros para Copy ou Rename"), std::string::npos) << r.err;
  EXPECT_EQ(d.Kurnex({"DELT", "{D}/a"}).exitCode, 0);
  EXPECT_EQ(d.Nomes(), (std::vector<std::string>{"c d"}));
  EXPECT_EQ(ReadFile(d.P("c d")), "a");
  // Selected but without a direct action: nothing happens.
  EXPECT_EQ(d.Kurnex({"COPS", "{D}/c d", "{D}/e"}).exitCode, 0);
  EXPECT_EQ(d.Nomes(), (std::vector<std::string>{"c d"}));
}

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
