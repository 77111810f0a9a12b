// DELF: the files that the masks find go, folders and links' targets stay.
#include <gtest/gtest.h>

#include <filesystem>

#include "listagem_fixture.h"

namespace kurno::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Restam(const std::string& pasta) {
  std::vector<std::string> nomes;
  for (const auto& e : fs::directory_iterator(pasta)) nomes.push_back(e.path().filename());
  std::sort(nomes.begin(), nomes.end());
  return nomes;
}

TEST_F(Listagem, DelfDeletesTheMatchingFilesAndLeavesFolders) {
  for (const char* n : {"a.tmp", "B.TMP", "c.bak", "d.txt", "ação.Tmp"}) Arquivo(n);
  Pasta("x.tmp");
  EXPECT_EQ(k.Instrucoes("DELF|{D}orig|*.tmp/*.bak"), 0);  // the separator is added
  EXPECT_EQ(k.Retorno(), "True\r\n");
  EXPECT_EQ(Restam(k.Caminho("orig")), (std::vector<std::string>{"d.txt", "x.tmp"}));
  EXPECT_TRUE(k.ui.shown.empty());
}

TEST_F(Listagem, DelfOnAMissingFolderDeletesNothingAndSucceeds) {
  EXPECT_EQ(k.Instrucoes("DELF|{D}nada/|*.*"), 0);
  EXPECT_EQ(k.Retorno(), "True\r\n");
}

TEST_F(Listagem, DelfNeverDeletesThroughALink) {
  TempDir fora;
  WriteFile(fora / "alvo.tmp", "fica");
  fs::create_directory(fora / "sub");
  WriteFile(fora / "sub/dentro.tmp", "fica");
  fs::create_symlink(fora / "alvo.tmp", k.Caminho("orig/link.tmp"));
  fs::create_directory_symlink(fora / "sub", k.Caminho("orig/pasta.tmp"));
  EXPECT_EQ(k.Instrucoes("DELF|{D}orig/|*.tmp/*.*"), 0);
  EXPECT_EQ(k.Retorno(), "True\r\n");
  // The link to a file goes, the file it named stays; a link to a folder
  // stays as a folder would.
  EXPECT_EQ(Restam(k.Caminho("orig")), (std::vector<std::string>{"pasta.tmp"}));
  EXPECT_EQ(ReadFile(fora / "alvo.tmp"), "fica");
  EXPECT_EQ(ReadFile(fora / "sub/dentro.tmp"), "fica");
}

TEST_F(Listagem, DelfMasksNeverReachOutOfTheFolder) {
  WriteFile(k.Caminho("fora.tmp"), "fica");
  EXPECT_EQ(k.Instrucoes("DELF|{D}orig/|../*.tmp/..\\*.tmp/..*"), 0);
  EXPECT_EQ(ReadFile(k.Caminho("fora.tmp")), "fica");
  EXPECT_TRUE(fs::is_directory(k.Caminho("orig")));
}

TEST_F(Listagem, DelfDeletesNamesThatAreNoUtf8ByTheirOwnBytes) {
  Arquivo("\xff\xfe.tmp");
  Arquivo("\xfe\xff.tmp");
  Arquivo("fica.txt");
  EXPECT_EQ(k.Direto({"DELF", "{D}orig/", "*.tmp"}), 0);
  EXPECT_EQ(Restam(k.Caminho("orig")), (std::vector<std::string>{"fica.txt"}));
}

TEST_F(Listagem, DelfInDirectModeShowsItsBoxes) {
  EXPECT_EQ(k.Direto({"DELF", "", "*.*"}), 0);
  EXPECT_EQ(k.Direto({"DELF", "{D}orig/"}), 0);
  ASSERT_EQ(k.ui.shown.size(), 2u);
  EXPECT_EQ(k.ui.shown[0].text, "Erro no programa \"Executa_Programa\"\rFalta diretório!");
  EXPECT_EQ(k.ui.shown[1].text,
            "Erro no programa \"Executa_Programa\"\rFalta Extensão dos arquivos");
}

}  // namespace
}  // namespace kurno::testing
