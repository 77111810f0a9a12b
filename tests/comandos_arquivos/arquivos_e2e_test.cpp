// The built kurnex doing file commands through instruction files and direct
// mode: result files and the state of the disk, compared byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "arquivos_pasta.h"

namespace kurno::testing {
namespace {

namespace sfs = std::filesystem;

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

}  // namespace
}  // namespace kurno::testing
