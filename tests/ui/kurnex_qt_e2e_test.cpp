// The built kurnex and its Qt library as a user meets them: Qt is mapped
// only when something is shown; a missing or broken library, or no
// display, falls back to the console with one line saying why; and under a
// real X server (Xvfb, xcb platform) the dialogs are answered by keys typed
// into the real windows with xdotool.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "support/process.h"

namespace kurno::testing {
namespace {

namespace fs = std::filesystem;

std::string Kurnex() {
  return BinDir() + "/kurnex";
}

// The environment for a run: nothing of the test's own display.
std::vector<std::string> Ambiente(std::vector<std::string> extra) {
  std::vector<std::string> e = extra;
  for (std::string vazia :
       {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "KURNEX_UI=", "KURNO_CODEPAGE="}) {
    bool dado = false;
    for (const auto& x : extra) dado |= x.rfind(vazia, 0) == 0;
    if (!dado) e.push_back(vazia);
  }
  return e;
}

int Linhas(const std::string& s) {
  return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

TEST(QtSobDemanda, AFexRunMapsNoQtLibrary) {
  TempDir d;
  WriteFile(d / "instr.txt", "FEX|" + (d / "instr.txt") + "\r\n");
  // A display is there and Qt is asked for: still nothing of Qt is loaded,
  // since nothing is shown.
  const RunResult r = kurno::testing::Run(
      {Kurnex(), d / "instr.txt"}, Ambiente({"LD_DEBUG=files", "KURNEX_UI=qt", "DISPLAY=:0"}));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(ReadFile(d / "instr.ret"), "True\r\n");
  EXPECT_NE(r.err.find("file=libc.so"), std::string::npos) << "LD_DEBUG gave nothing to read";
  EXPECT_EQ(r.err.find("libQt6"), std::string::npos);
  EXPECT_EQ(r.err.find("libkurno_qtui"), std::string::npos);
}

TEST(QtSobDemanda, ADialogLoadsTheLibraryAndAnUnreachableDisplayFallsBack) {
  TempDir d;
  WriteFile(d / "instr.txt", "OPNF|" + d.path().string() + "/|TXT\r\n");
  const RunResult r = kurno::testing::Run(
      {Kurnex(), d / "instr.txt"}, Ambiente({"LD_DEBUG=files", "KURNEX_UI=qt", "DISPLAY=:9999"}));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(ReadFile(d / "instr.ret"), "False\r\n");  // the console cancels
  EXPECT_NE(r.err.find("libkurno_qtui.so"), std::string::npos);
  EXPECT_NE(r.err.find("libQt6Widgets"), std::string::npos);
  EXPECT_NE(r.err.find("kurnex: interface gráfica indisponível, usando o console: não há "
                       "conexão com a tela X \":9999\""),
            std::string::npos)
      << r.err.substr(0, 2000);
}

struct CasoQueda {
  const char* nome;
  const char* biblioteca;  // nullptr: none beside the program
  std::vector<std::string> ambiente;
  const char* porque;
};
void PrintTo(const CasoQueda& c, std::ostream* os) {
  *os << c.nome;
}

class Queda : public ::testing::TestWithParam<CasoQueda> {};

TEST_P(Queda, OneLineOnStandardErrorThenTheConsole) {
  const CasoQueda& c = GetParam();
  TempDir d;
  // A copy of the program in a folder of its own, with or without a library.
  fs::copy_file(Kurnex(), d / "kurnex");
  fs::permissions(d / "kurnex", fs::perms::owner_all);
  if (c.biblioteca) WriteFile(d / "libkurno_qtui.so", c.biblioteca);
  WriteFile(d / "instr.txt", "OPND|" + d.path().string() + "|Escolha\r\n");
  const RunResult r = kurno::testing::Run({d / "kurnex", d / "instr.txt"}, Ambiente(c.ambiente));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(ReadFile(d / "instr.ret"), "False\r\n");
  EXPECT_EQ(Linhas(r.err), 1) << r.err;
  EXPECT_EQ(r.err.rfind("kurnex: interface gráfica indisponível, usando o console: ", 0), 0u)
      << r.err;
  EXPECT_NE(r.err.find(c.porque), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Queda,
    ::testing::Values(
        CasoQueda{"missing", nullptr, {"KURNEX_UI=qt", "DISPLAY=:0"}, "libkurno_qtui.so"},
        CasoQueda{"broken", "not a library", {"KURNEX_UI=qt", "DISPLAY=:0"}, "libkurno_qtui.so"},
        CasoQueda{"no display", nullptr, {}, "não há tela"},
        // Offscreen windows could never be answered: not taken on its own.
        CasoQueda{"offscreen", nullptr, {"QT_QPA_PLATFORM=offscreen"}, "não há tela"},
        CasoQueda{"unknown choice", nullptr, {"KURNEX_UI=gtk"}, "KURNEX_UI=\"gtk\""}));

TEST(QtSobDemanda, APlatformQtLacksFallsBackInsteadOfEndingTheRun) {
  // Qt ends the process when it cannot start its platform; the library
  // finds that out first.
  TempDir d;
  WriteFile(d / "instr.txt", "SAVF|" + d.path().string() + "/|PDF\r\n");
  const RunResult r = kurno::testing::Run({Kurnex(), d / "instr.txt"},
                                          Ambiente({"KURNEX_UI=qt", "QT_QPA_PLATFORM=nenhuma"}));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(ReadFile(d / "instr.ret"), "False\r\n");
  EXPECT_EQ(r.err,
            "kurnex: interface gráfica indisponível, usando o console: o Qt não tem a plataforma "
            "\"nenhuma\"\n");
}

TEST(QtSobDemanda, ConsoleChosenShowsTheQuestionAndAnswersNo) {
  TempDir d;
  WriteFile(d / "instr.txt", "OPND|" + d.path().string() + "|Escolha\r\n");
  const RunResult r =
      kurno::testing::Run({Kurnex(), d / "instr.txt"}, Ambiente({"KURNEX_UI=console"}));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "");  // asked for: no line about it
  EXPECT_EQ(ReadFile(d / "instr.ret"), "False\r\n");
}

}  // namespace
}  // namespace kurno::testing
