#pragma once
// The built kurnex run in a temporary folder with an ERP folder of programs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"

namespace kurno::testing {

namespace fs = std::filesystem;

inline std::string Fixture(const std::string& name) {
  return KURNO_PE_FIXTURES + name;
}

struct Kurnex {
  TempDir dir;
  std::string temp = dir / "Temp";  // stands for C:\Temp
  std::string erp = dir / "ERP/";

  Kurnex() {
    fs::create_directory(dir / "ERP");
    fs::copy_file(Fixture("versao_pe32.exe"), erp + "loja.exe");
    fs::copy_file(Fixture("versao_pe64.exe"), erp + "loja64.exe");
    fs::copy_file(Fixture("sem_versao.exe"), erp + "sem_versao.exe");
  }
  RunResult Run(std::vector<std::string> args) const {
    args.insert(args.begin(), BinDir() + "/kurnex");
    return testing::Run(args, {"KURNEX_UI=console", "KURNEX_TEMP_DIR=" + temp, "KURNO_CODEPAGE="},
                        dir.path().string());
  }
  // Runs one instruction line and returns the result file's content.
  std::string Line(const std::string& line, RunResult* out = nullptr) const {
    WriteFile(dir / "instr.txt", line + "\r\n");
    fs::remove(dir / "instr.ret");
    RunResult r = Run({dir / "instr.txt"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    if (out) *out = r;
    return ReadFile(dir / "instr.ret");
  }
};

inline const std::string kIni =
    "; versão instalada\r\n[APP]\r\nVersao_exe=1.0.0.0\r\nNome=Loja\r\n\r\n"
    "[Outra]\r\nVersao_exe=9\r\n";

}  // namespace kurno::testing
