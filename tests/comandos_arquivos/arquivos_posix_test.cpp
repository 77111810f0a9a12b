// The file commands' cases that need POSIX: names that are no valid UTF-8,
// two files whose names differ only in letter case, and a zone given by its
// TZ rules.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "runner/comandos/arquivos_regras.h"
#include "runner/roda_kurnex.h"
#include "support/env.h"

namespace kurno::testing {
namespace {

namespace sfs = std::filesystem;
using comandos::CarimboDeHora;
using comandos::JaNoLugar;

void Carimba(const std::string& caminho, time_t quando) {
  const timespec t[2] = {{quando, 0}, {quando, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, caminho.c_str(), t, 0), 0);
}

TEST(Direto, NamesThatAreNoUtf8AreCopiedAndDeletedByTheirBytes) {
  RodaKurnex k;
  const std::string invalido = "nota-\xff\xfe.xml";
  WriteFile(k.Caminho(invalido), "x");
  EXPECT_EQ(k.Direto({"COP", "{D}" + invalido, "{D}" + invalido + ".bak"}), 0);
  EXPECT_EQ(ReadFile(k.Caminho(invalido + ".bak")), "x");
  EXPECT_EQ(k.Direto({"DELT", "{D}" + invalido}), 0);
  EXPECT_FALSE(sfs::exists(k.Caminho(invalido)));
}

// The stamp keeps two-second steps, in local time.
TEST(Carimbo, TwoSecondStepsInLocalTime) {
  struct Caso {
    time_t quando;
    const char* texto;
  } casos[] = {
      {1700000000, "14/11/2023 19:13:20"},  // UTC 22:13:20, three hours behind
      {1700000001, "14/11/2023 19:13:20"},  // an odd second falls to the even one
      {1700000003, "14/11/2023 19:13:22"},
      {946695599, "01/01/2000 00:59:58"},  // summer time then: two hours behind
  };
  {
    ScopedEnv tz("TZ", "America/Sao_Paulo");
    ::tzset();
    for (const auto& c : casos) EXPECT_EQ(CarimboDeHora(c.quando), c.texto) << c.quando;
  }
  ::tzset();
}

// Same name and same stamp are not enough where letter case makes two
// files: the check also wants one file, and the copy then goes ahead.
TEST(JaNoLugar, OnlyTheSameFileWithTheSameStamp) {
  RodaKurnex k;
  WriteFile(k.Caminho("A.TXT"), "maiusculo");
  WriteFile(k.Caminho("a.txt"), "minusculo");
  Carimba(k.Caminho("A.TXT"), 1700000000);
  Carimba(k.Caminho("a.txt"), 1700000001);  // the same two-second stamp
  EXPECT_TRUE(JaNoLugar(k.Caminho("a.txt"), k.Caminho("a.txt")));
  EXPECT_FALSE(JaNoLugar(k.Caminho("A.TXT"), k.Caminho("a.txt")));
  EXPECT_FALSE(JaNoLugar(k.Caminho("A.TXT"), k.Caminho("nada")));
  EXPECT_EQ(k.Instrucoes("COP|{D}A.TXT|{D}a.txt"), 0);
  EXPECT_EQ(k.Retorno(), "True\r\n");
  EXPECT_EQ(ReadFile(k.Caminho("a.txt")), "maiusculo");
}

}  // namespace
}  // namespace kurno::testing
