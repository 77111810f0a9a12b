// The built kurnex starting a real program through an instruction file and
// in direct mode.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/process.h"

namespace kurno::testing {
namespace {

namespace sfs = std::filesystem;

// The started program's report, once it can be read (a real process, for at
// most twenty seconds). Its first line is always there: under wine the
// file has been seen before it could be read.
std::string Espera(const std::string& arquivo) {
  std::string t;
  for (int i = 0; i < 4000; ++i) {
    if (sfs::exists(arquivo) && (t = ReadFile(arquivo)).find('\n') != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const size_t nl = t.find('\n');
  return nl == std::string::npos ? "(nothing)" : t.substr(nl + 1);  // the arguments, NUL-ended
}

struct Pasta {
  TempDir dir;
  std::string saida = dir / "args.out";
  RunResult Kurnex(std::vector<std::string> args) const {
    args.insert(args.begin(), BinDir() + "/kurnex");
    return Run(args, {"KURNEX_UI=console", "MOSTRA_ARGS_SAIDA=" + saida}, dir.path().string());
  }
};

TEST(ProgramasE2e, InstructionFileAndDirectMode) {
  Pasta p;
  WriteFile(p.dir / "instr.txt", "EXEM|" MOSTRA_ARGS "|-a|dois nomes\r\n");
  RunResult r = p.Kurnex({p.dir / "instr.txt"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(p.dir / "instr.ret"), "True\r\n");
  EXPECT_EQ(Espera(p.saida), std::string("-a\0dois\0nomes\0", 14));

  sfs::remove(p.saida);
  r = p.Kurnex({"EXE", MOSTRA_ARGS, "/x"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Espera(p.saida), std::string("/x\0", 3));

  // A missing program: the box (on standard error without a display), exit 0.
  r = p.Kurnex({"EXE", p.dir / "nada"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find("Não foi possível executar o programa !"), std::string::npos) << r.err;

  WriteFile(p.dir / "instr.txt", "CMD|programa-que-nao-existe-kurnex\r\n");
  r = p.Kurnex({p.dir / "instr.txt"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(p.dir / "instr.ret"), "False\r\n");
}

}  // namespace
}  // namespace kurno::testing
