// The built program on listing files: instruction files and direct mode in
// a temporary folder, results compared byte for byte.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/process.h"

namespace kurno::testing {
namespace {

namespace fs = std::filesystem;

// Programa runs the built kurnex binary from BinDir in a TempDir of its own; Caminho joins a name
// onto that folder.
struct Programa {
  TempDir dir;
  std::string Caminho(const std::string& n) const { return dir / n; }
  RunResult Roda(std::vector<std::string> args) {
    args.insert(args.begin(), BinDir() + "/kurnex");
    // KURNEX_UI=console sends the boxes' text to standard error, as the next test checks, and
    // TZ=UTC0 fixes the hours in any stamp.
    return Run(args, {"KURNEX_UI=console", "TZ=UTC0"});
  }
};

TEST(ListagensE2e, InstructionFileWritesTheListingAndTheResult) {
  Programa p;
  fs::create_directory(p.Caminho("orig"));
  for (const char* n : {"NOTA2.xml", "nota1.XML", "lixo.tmp", "LEIAME"}) {
    WriteFile(p.Caminho(std::string("orig/") + n), "x");
  }
  WriteFile(p.Caminho("Dir.InI"), "[EXECDIRF]\r\nPath_Origem=" + p.Caminho("orig") +
                                      "\r\nPath_Destino=" + p.Caminho("lista.txt") + "\r\n");
  // Both lines run in order from one instruction file, so DELF removes lixo.tmp before DIRF lists;
  // the result lands in instr.ret beside the instruction file.
  WriteFile(p.Caminho("instr.txt"),
            "DELF|" + p.Caminho("orig/") + "|*.tmp\r\nDIRF|" + p.Caminho("") + "|*.xml\r\n");
  const RunResult r = p.Roda({p.Caminho("instr.txt")});
  EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
  EXPECT_EQ(ReadFile(p.Caminho("instr.ret")), "True\r\n");
  // Only the two *.xml names are listed, upper-cased, each followed by 8 blanks and CRLF; LEIAME
  // and the deleted lixo.tmp are absent.
  EXPECT_EQ(ReadFile(p.Caminho("lista.txt")), "NOTA1.XML        \r\nNOTA2.XML        \r\n");
  EXPECT_FALSE(fs::exists(p.Caminho("orig/lixo.tmp")));
}

TEST(ListagensE2e, DirectModeFailureShowsOnStandardErrorAndEndsWithZero) {
  Programa p;
  // No Dir.InI exists in the temporary folder, so DIRF fails with its folder message on standard
  // error while the exit code stays 0.
  const RunResult r = p.Roda({"DIRF", p.Caminho(""), "*.*"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find("Diretorios diferentes entre o Delphi e o Paradox"), std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(p.Caminho("lista.txt")));
}

TEST(ListagensE2e, DirdOnStarDotStarFailsOnTheFolderEntries) {
  Programa p;
  fs::create_directory(p.Caminho("orig"));
  WriteFile(p.Caminho("orig/a.txt"), "x");
  WriteFile(p.Caminho("Dir.InI"), "[EXECDIRD]\r\nPath_Origem=" + p.Caminho("orig") +
                                      "\r\nPath_Destino=" + p.Caminho("lista.txt") + "\r\n");
  // A stale listing is put there first, to see what each mode does to it on failure.
  WriteFile(p.Caminho("lista.txt"), "antiga\r\n");
  // With "*.*" DIRD also finds "." and "..", which have no stamp it can convert, so the
  // instruction fails.
  WriteFile(p.Caminho("instr.txt"), "DIRD|" + p.Caminho("") + "|*.*|D\r\n");
  RunResult r = p.Roda({p.Caminho("instr.txt")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(p.Caminho("instr.ret")), "False\r\n");
  // In instruction-file mode a failing DIRD still leaves an empty listing behind rather than the
  // old one.
  EXPECT_EQ(ReadFile(p.Caminho("lista.txt")), "");  // no stale listing left behind

  // Direct mode: the error ends the run; the old listing stays.
  WriteFile(p.Caminho("lista.txt"), "antiga\r\n");
  // The same failure in direct mode escapes as an EConvertError, ending the process with exit code
  // 1 before the listing is touched.
  r = p.Roda({"DIRD", p.Caminho(""), "*.*", "D"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("EConvertError"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(p.Caminho("lista.txt")), "antiga\r\n");

  // With "*.txt" only a.txt matches, so DIRD succeeds and its single line starts with the number
  // "001 ".
  WriteFile(p.Caminho("instr.txt"), "DIRD|" + p.Caminho("") + "|*.txt|D\r\n");
  r = p.Roda({p.Caminho("instr.txt")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(p.Caminho("instr.ret")), "True\r\n");
  EXPECT_EQ(ReadFile(p.Caminho("lista.txt")).substr(0, 4), "001 ");
}

}  // namespace
}  // namespace kurno::testing
