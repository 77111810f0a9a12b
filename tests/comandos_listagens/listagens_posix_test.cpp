// The listing commands' cases that need what only POSIX has: names that are
// no valid UTF-8 (any bytes but '/' and NUL make a name), symbolic links
// with stamps of their own, and TZ rule strings; and a very large folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "listagem_fixture.h"
#include "platform/dos_time.h"
#include "platform/textfile.h"

namespace kurno::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::time_t kDez = 1772704800;     // 2026-03-05 10:00:00 UTC
constexpr const char* kBr = "        \r\n";  // 8 blanks and the break after each DIR/DIRF name

// The stamp of the link itself, not of what it names.
void CarimbaOLink(const std::string& caminho, std::time_t quando) {
  const timespec t[2] = {{quando, 0}, {quando, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, caminho.c_str(), t, AT_SYMLINK_NOFOLLOW), 0) << caminho;
}

std::vector<std::string> Restam(const std::string& pasta) {
  std::vector<std::string> nomes;
  for (const auto& e : fs::directory_iterator(pasta)) nomes.push_back(e.path().filename());
  std::sort(nomes.begin(), nomes.end());
  return nomes;
}

TEST_F(Listagem, NamesThatAreNoUtf8AreListedWithTheReplacement) {
  Arquivo("\xff\xfe.txt");
  Arquivo("ok.txt");
  EXPECT_EQ(k.Instrucoes("DIRF|{D}|*.txt"), 0);
  EXPECT_EQ(Lista(), std::string("OK.TXT") + kBr + "??.TXT" + kBr);
}

TEST_F(Listagem, AListingNeverFollowsALinkOutOfItsFolder) {
  TempDir fora;
  WriteFile(fora / "segredo.txt", "s");
  Carimba(fora / "segredo.txt", kDez + 86400);
  fs::create_symlink(fora / "segredo.txt", k.Caminho("orig/link.txt"));
  CarimbaOLink(k.Caminho("orig/link.txt"), kDez);
  fs::create_directory_symlink(fora.path(), k.Caminho("orig/pasta"));
  EXPECT_EQ(k.Instrucoes("DIRD|{D}|*.txt|D"), 0);
  // The link's own stamp, not the file's out there.
  EXPECT_EQ(Lista(), "001 05/03/2026 10:00:00 link.txt\r\n");
  EXPECT_EQ(k.Instrucoes("DIR|{D}"), 0);
  EXPECT_EQ(Lista(), std::string("PASTA") + kBr);  // listed, not entered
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

TEST_F(Listagem, DelfDeletesNamesThatAreNoUtf8ByTheirOwnBytes) {
  Arquivo("\xff\xfe.tmp");
  Arquivo("\xfe\xff.tmp");
  Arquivo("fica.txt");
  EXPECT_EQ(k.Direto({"DELF", "{D}orig/", "*.tmp"}), 0);
  EXPECT_EQ(Restam(k.Caminho("orig")), (std::vector<std::string>{"fica.txt"}));
}

// Another zone moves the hour of the stamp.
TEST(CarimboNoFuso, TheZoneMovesTheHour) {
  std::optional<DosStamp> s;
  {
    ScopedEnv tz("TZ", "BRT3");
    tzset();
    s = ToDosStamp(kDez);
  }
  tzset();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->hour, 7);
}

// Here rather than on both sides: under wine, making the folder alone takes
// more than ten minutes.
TEST_F(Listagem, AFolderOfAHundredThousandEntries) {
  for (int i = 0; i < 100000; ++i) {
    char nome[32];
    std::snprintf(nome, sizeof nome, i % 2 ? "nf%06d.XML" : "NF%06d.xml", i);
    const int fd = ::open(k.Caminho("orig/" + std::string(nome)).c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  EXPECT_EQ(k.Instrucoes("DIRF|{D}|nf*.xml"), 0);
  const auto linhas = textfile::SplitLines(*Lista());
  ASSERT_EQ(linhas.size(), 100000u);
  EXPECT_EQ(linhas.front(), "NF000000.XML        ");
  EXPECT_EQ(linhas[1], "NF000001.XML        ");
  EXPECT_EQ(linhas.back(), "NF099999.XML        ");
}

}  // namespace
}  // namespace kurno::testing
