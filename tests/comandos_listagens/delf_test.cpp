// DELF: the files that the masks find go, folders and links' targets stay.
#include <gtest/gtest.h>

#include <filesystem>

#include "listagem_fixture.h"

namespace kurno::testing {
namespace {

namespace fs = std::filesystem;

// Restam lists the names left in a folder, sorted bytewise so the result can be compared with a
// fixed vector whatever order the directory iteration gives; names cross the filesystem boundary
// through Utf8Path and Utf8String.
std::vector<std::string> Restam(const std::string& pasta) {
  std::vector<std::string> nomes;
  for (const auto& e : fs::directory_iterator(Utf8Path(pasta))) {
    nomes.push_back(Utf8String(e.path().filename()));
  }
  std::sort(nomes.begin(), nomes.end());
  return nomes;
}

TEST_F(Listagem, DelfDeletesTheMatchingFilesAndLeavesFolders) {
  // The masks match regardless of letter case, so "B.TMP" and "ação.Tmp" go along with "a.tmp";
  // "d.txt" matches no mask, and the folder "x.tmp" matches but must stay.
  for (const char* n : {"a.tmp", "B.TMP", "c.bak", "d.txt", "ação.Tmp"}) Arquivo(n);
  Pasta("x.tmp");
  EXPECT_EQ(k.Instrucoes("DELF|{D}orig|*.tmp/*.bak"), 0);  // the separator is added
  EXPECT_EQ(k.Retorno(), "True\r\n");
  // Only the unmatched file and the matching folder remain, in sorted order.
  EXPECT_EQ(Restam(k.Caminho("orig")), (std::vector<std::string>{"d.txt", "x.tmp"}));
  // A successful DELF shows no box at all.
  EXPECT_TRUE(k.ui.shown.empty());
}

TEST_F(Listagem, DelfOnAMissingFolderDeletesNothingAndSucceeds) {
  // A folder that does not exist is not an error: nothing to delete still reports True.
  EXPECT_EQ(k.Instrucoes("DELF|{D}nada/|*.*"), 0);
  EXPECT_EQ(k.Retorno(), "True\r\n");
}

TEST_F(Listagem, DelfMasksNeverReachOutOfTheFolder) {
  WriteFile(k.Caminho("fora.tmp"), "fica");
  // Each mask tries to climb out with "../" or "..\\", or to catch ".." itself; the file one level
  // up must keep its content, and "orig" must still exist.
  EXPECT_EQ(k.Instrucoes("DELF|{D}orig/|../*.tmp/..\\*.tmp/..*"), 0);
  EXPECT_EQ(ReadFile(k.Caminho("fora.tmp")), "fica");
  EXPECT_TRUE(fs::is_directory(k.Caminho("orig")));
}

TEST_F(Listagem, DelfInDirectModeShowsItsBoxes) {
  // An empty folder argument and a missing masks argument each show a box, yet the run still
  // returns 0; the boxes are collected in order in k.ui.shown.
  EXPECT_EQ(k.Direto({"DELF", "", "*.*"}), 0);
  EXPECT_EQ(k.Direto({"DELF", "{D}orig/"}), 0);
  ASSERT_EQ(k.ui.shown.size(), 2u);
  EXPECT_EQ(k.ui.shown[0].text, "Erro no programa \"Executa_Programa\"\rFalta diretório!");
  EXPECT_EQ(k.ui.shown[1].text,
            "Erro no programa \"Executa_Programa\"\rFalta Extensão dos arquivos");
}

}  // namespace
}  // namespace kurno::testing
