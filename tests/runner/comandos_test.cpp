// Commands run in this process through their instruction lines: the pattern
// to copy for a new command (RodaKurnex gives the folder, the scripted user
// interface and the fake clock).
#include <gtest/gtest.h>

#include <filesystem>

#include "roda_kurnex.h"

namespace kurno::testing {
namespace {

namespace fs = std::filesystem;

TEST(Fex, ResultFollowsWhetherAFileExists) {
  struct Caso {
    const char* linha;
    const char* retorno;
  } casos[] = {
      {"FEX|{D}existe.txt", "True\r\n"},
      {"FEX|{D}nada.txt", "False\r\n"},
      {"FEX|{D}pasta", "False\r\n"},  // a folder is not a file
      {"FEX||", "False\r\n"},  // an empty field names nothing
      {"FEX|{D}existe.txt\r\nXYZ|1", "True\r\n"},  // an unknown word keeps the result
  };
  for (const auto& c : casos) {
    RodaKurnex k;
    WriteFile(k.Caminho("existe.txt"), "x");
    fs::create_directory(k.Caminho("pasta"));
    EXPECT_EQ(k.Instrucoes(c.linha), 0) << c.linha;
    EXPECT_EQ(k.Retorno(), c.retorno) << c.linha;
  }
}

TEST(Vers, EachMissingInputShowsItsBoxAndFails) {
  RodaKurnex k;
  fs::create_directory(k.Caminho("erp"));
  const std::string prog = std::string(KURNO_TEST_SOURCE_DIR) + "/tests/fixtures/pe/versao_pe32.exe";
  struct Caso {
    std::string linha;
    std::string caixa;
  } casos[] = {
      {"VERS||" + prog,
       "Erro no programa \"GetVersionEXE\"\rFalta paramentro na função GetVersionEXE"},
      {"VERS|{D}erp/|" + prog,
       "Não foi possível executar o programa\r\nArquivo não encontrado \r\n" +
           k.Expande("{D}erp/Version.InI")},
  };
  for (const auto& c : casos) {
    k.ui.shown.clear();
    EXPECT_EQ(k.Instrucoes(c.linha), 0);
    EXPECT_EQ(k.Retorno(), "False\r\n");
    ASSERT_EQ(k.ui.shown.size(), 1u) << c.linha;
    EXPECT_EQ(k.ui.shown[0].kind, "error");
    EXPECT_EQ(k.ui.shown[0].text, c.caixa);
  }
  WriteFile(k.Caminho("erp/Version.InI"), "[APP]\r\nVersao_exe=1\r\n");
  k.ui.shown.clear();
  EXPECT_EQ(k.Instrucoes("VERS|{D}erp/|" + prog), 0);
  EXPECT_EQ(k.Retorno(), "True\r\n");
  EXPECT_TRUE(k.ui.shown.empty());
  EXPECT_NE(ReadFile(k.Caminho("erp/Version.InI")).find("Versao_exe=2.10.0.157"), std::string::npos)
      << ReadFile(k.Caminho("erp/Version.InI"));
}

TEST(Ajuda, HelpAndVersionAnswerUnlessAFileHasThatName) {
  RodaKurnex k;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(k.Direto({"--help"}), 0);
  const std::string ajuda = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(ajuda.find("kurnex ARQUIVO-DE-INSTRUCOES"), std::string::npos);
  EXPECT_NE(ajuda.find("FEXNFE"), std::string::npos);
  EXPECT_NE(ajuda.find("KURNEX_TEMP_DIR"), std::string::npos);

  ::testing::internal::CaptureStdout();
  EXPECT_EQ(k.Direto({"--version"}), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), std::string("kurnex ") + KURNO_VERSION + "\n");

  // A file named like the switch is an instruction file as before.
  const fs::path antes = fs::current_path();
  fs::current_path(k.dir.path());
  WriteFile(k.Caminho("-h"), "FEX|-h\r\n");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(k.Direto({"-h"}), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(ReadFile(k.Caminho("-h.ret")), "True\r\n");
  fs::current_path(antes);
}

}  // namespace
}  // namespace kurno::testing
