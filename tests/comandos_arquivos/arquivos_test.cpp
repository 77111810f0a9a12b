// REN and the direct-mode file commands through Kurnex in this process, and
// the rules the copies share (file stamp, same name, already in place).
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/codepage.h"
#include "platform/localtime.h"
#include "runner/comandos/arquivos_regras.h"
#include "runner/roda_kurnex.h"
#include "support/env.h"

namespace kurno::testing {
namespace {

namespace sfs = std::filesystem;
using comandos::CarimboDeHora;

// Instruction files without a byte-order mark are ANSI; these are UTF-8.
const std::string kBom = "\xEF\xBB\xBF";
using comandos::JaNoLugar;
using comandos::MesmoNome;

TEST(Ren, MovesWithoutReplacing) {
  struct Caso {
    const char* linha;
    const char* retorno;
    bool antigoFica;
    const char* caixa;  // nullptr: none
  } casos[] = {
      {"REN|{D}a.txt|{D}novo.txt", "True\r\n", false, nullptr},
      {"REN|{D}a.txt|{D}b.txt", "False\r\n", true, nullptr},  // never replaces
      {"REN|{D}a.txt|{D}sub/relatório de março.txt", "True\r\n", false, nullptr},
      {"REN|{D}nada|{D}c.txt", "False\r\n", true, nullptr},
      {"REN||{D}c.txt", "False\r\n", true, "Falta Parâmetros"},
      {"REN|{D}a.txt||", "False\r\n", true, "Falta Parâmetros"},
  };
  for (const auto& c : casos) {
    RodaKurnex k;
    WriteFile(k.Caminho("a.txt"), "a");
    WriteFile(k.Caminho("b.txt"), "b");
    sfs::create_directory(Utf8Path(k.Caminho("sub")));
    EXPECT_EQ(k.Instrucoes(kBom + c.linha), 0) << c.linha;
    EXPECT_EQ(k.Retorno(), c.retorno) << c.linha;
    EXPECT_EQ(sfs::exists(Utf8Path(k.Caminho("a.txt"))), c.antigoFica) << c.linha;
    EXPECT_EQ(ReadFile(k.Caminho("b.txt")), "b") << c.linha;
    if (c.caixa) {
      ASSERT_EQ(k.ui.shown.size(), 1u) << c.linha;
      EXPECT_EQ(k.ui.shown[0].kind, "error");
      EXPECT_EQ(k.ui.shown[0].text, c.caixa);
    } else {
      EXPECT_TRUE(k.ui.shown.empty()) << c.linha;
    }
    if (std::string(c.linha).find("março") != std::string::npos) {
      EXPECT_TRUE(sfs::exists(Utf8Path(k.Caminho("sub/relatório de março.txt"))));
    }
  }
  RodaKurnex k;
  EXPECT_EQ(k.Instrucoes("FEX|{D}instr.txt\r\nREN|{D}a.txt"), 1);  // field 2 is required
  EXPECT_EQ(k.Retorno(), "True\r\n");
}

TEST(RenDireto, TooFewArgumentsShowTheBoxAndMoveNothing) {
  RodaKurnex k;
  WriteFile(k.Caminho("a.txt"), "a");
  EXPECT_EQ(k.Direto({"REN", "{D}a.txt"}), 0);
  ASSERT_EQ(k.ui.shown.size(), 1u);
  EXPECT_EQ(k.ui.shown[0].kind, "error");
  EXPECT_EQ(k.ui.shown[0].text, "Falta Parâmetros para Copy ou Rename");
  EXPECT_TRUE(sfs::exists(Utf8Path(k.Caminho("a.txt"))));

  k.ui.shown.clear();
  EXPECT_EQ(k.Direto({"ren", "{D}a.txt", "{D}ação.txt"}), 0);
  EXPECT_TRUE(k.ui.shown.empty());
  EXPECT_EQ(ReadFile(k.Caminho("ação.txt")), "a");
}

// Names pass through the ANSI code page in direct mode: a character it
// cannot hold is lost, so that name is not found.
TEST(RenDireto, NamesGoThroughTheAnsiCodePage) {
  codepage::OverrideAnsi(1252);
  RodaKurnex k;
  WriteFile(k.Caminho("文.txt"), "a");
  EXPECT_EQ(k.Direto({"REN", "{D}文.txt", "{D}b.txt"}), 0);
  EXPECT_TRUE(sfs::exists(Utf8Path(k.Caminho("文.txt"))));
  EXPECT_FALSE(sfs::exists(Utf8Path(k.Caminho("b.txt"))));
  codepage::OverrideAnsi(0);
}

TEST(Direto, CopAndDeltActOnceWithoutWaiting) {
  RodaKurnex k;
  WriteFile(k.Caminho("a"), "novo");
  WriteFile(k.Caminho("b"), "velho");
  EXPECT_EQ(k.Direto({"COP", "{D}a", "{D}b"}), 0);
  EXPECT_EQ(ReadFile(k.Caminho("b")), "novo");
  EXPECT_EQ(k.Direto({"COP", "{D}nada", "{D}c"}), 0);
  EXPECT_FALSE(sfs::exists(Utf8Path(k.Caminho("c"))));

  sfs::create_directories(Utf8Path(k.Caminho("arv/sub")));
  WriteFile(k.Caminho("arv/sub/x"), "x");
  EXPECT_EQ(k.Direto({"DELT", "{D}arv"}), 0);
  EXPECT_FALSE(sfs::exists(Utf8Path(k.Caminho("arv"))));
  EXPECT_EQ(k.Direto({"DELT", "{D}*"}), 0);
  EXPECT_TRUE(sfs::is_empty(k.dir.path()));
  EXPECT_EQ(k.clock.sleeps(), 0u);
  EXPECT_TRUE(k.ui.shown.empty());
}

// The stamp keeps two-second steps, in local time: UTC here (set on Linux;
// on Windows the zone is the process's from its start, the scripts run wine
// with TZ=UTC0). The zone's own rules: arquivos_posix_test.cpp.
TEST(Carimbo, TwoSecondStepsInUtc) {
  {
    ScopedEnv tz("TZ", "UTC0");
    tzset();
    ASSERT_EQ(ToLocalTime(0).utcOffsetSeconds, 0) << "local time must be UTC (TZ=UTC0)";
    EXPECT_EQ(CarimboDeHora(1700000000), "14/11/2023 22:13:20");
    EXPECT_EQ(CarimboDeHora(1700000001), "14/11/2023 22:13:20");  // an odd second falls
    EXPECT_EQ(CarimboDeHora(946684799), "31/12/1999 23:59:58");
  }
  tzset();
}

TEST(MesmoNome, TrimsAndIgnoresAsciiCase) {
  struct Caso {
    const char* a;
    const char* b;
    bool mesmo;
  } casos[] = {
      {"/d/A.TXT", "/d/a.txt", true},
      {" /d/a.txt\t", "/d/a.txt", true},
      {"/d/a.txt", "/d/b.txt", false},
      {"/d/Ação", "/d/AÇÃO", false},  // only ASCII letters
      {"", "", true},
  };
  for (const auto& c : casos) EXPECT_EQ(MesmoNome(c.a, c.b), c.mesmo) << c.a << " " << c.b;
}

TEST(Copia, ErrorsAndOddPathsGiveFalseAndKeepTheSource) {
  struct Caso {
    std::string linha;
    const char* retorno;
  } casos[] = {
      {"COPS|{D}pasta|{D}b", "False\r\n"},          // a source that is a folder
      {"COPS|{D}a|{D}pasta", "False\r\n"},          // a destination that is a folder
      {"COPS|{D}a|{D}falta/b", "False\r\n"},        // a missing folder
      {"COPS|{D}a|{D}com espaço/é b", "True\r\n"},  // blanks and accents
      {"COPS|{D}a||", "False\r\n"},
      {"COPS||{D}b", "False\r\n"},
      {"COPS|{D}a|{D}" + std::string(5000, 'x'), "False\r\n"},  // longer than a path may be
  };
  for (const auto& c : casos) {
    RodaKurnex k;
    WriteFile(k.Caminho("a"), "origem");
    sfs::create_directory(Utf8Path(k.Caminho("pasta")));
    sfs::create_directory(Utf8Path(k.Caminho("com espaço")));
    EXPECT_EQ(k.Instrucoes(kBom + c.linha), 0) << c.linha;
    EXPECT_EQ(k.Retorno(), c.retorno) << c.linha;
    EXPECT_EQ(ReadFile(k.Caminho("a")), "origem") << c.linha;
    EXPECT_TRUE(sfs::is_directory(Utf8Path(k.Caminho("pasta")))) << c.linha;
  }
  RodaKurnex k;
  WriteFile(k.Caminho("a"), "origem");
  sfs::create_directory(Utf8Path(k.Caminho("com espaço")));
  EXPECT_EQ(k.Instrucoes(kBom + "COPS|{D}a|{D}com espaço/é b"), 0);
  EXPECT_EQ(ReadFile(k.Caminho("com espaço/é b")), "origem");
}

}  // namespace
}  // namespace kurno::testing
