// Reading a folder and acting on its entries by name: nothing leaves the
// folder, through a name or through a link.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/folder_search.h"
#include "support/process.h"

namespace kurno::folder {
namespace {

namespace sfs = std::filesystem;
using kurno::testing::TempDir;
using kurno::testing::WriteFile;

// Members are built before SetUp runs, so d already exists when the file, the hidden file and the
// subfolder are created. Every test starts from these three entries.
class Pasta : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(d / "a.txt", "a");
    WriteFile(d / ".oculto", "o");
    sfs::create_directory(d / "sub");
  }
  TempDir d;
};

// Entries is expected to list "." and ".." and hidden names too. The pairs are sorted first, so
// the check does not rely on the order the folder is read in.
TEST_F(Pasta, EntriesIncludeHiddenOnesAndTheFolderEntries) {
  auto f = Folder::Open(d.path().string());
  ASSERT_TRUE(f);
  auto e = f->Entries();
  ASSERT_TRUE(e);
  std::vector<std::pair<std::string, EntryType>> nomes;
  for (const Entry& x : *e) nomes.emplace_back(x.name, x.type);
  std::sort(nomes.begin(), nomes.end());
  EXPECT_EQ(nomes, (std::vector<std::pair<std::string, EntryType>>{{".", EntryType::kFolder},
                                                                   {"..", EntryType::kFolder},
                                                                   {".oculto", EntryType::kFile},
                                                                   {"a.txt", EntryType::kFile},
                                                                   {"sub", EntryType::kFolder}}));
}

// Only regular files have a stamp: the dot entries and the subfolder give kInvalidInput. A name
// with a separator is refused even when it would resolve to a file inside the folder.
TEST_F(Pasta, StampsOfFilesOnly) {
  auto f = Folder::Open(d.path().string());
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->LastWriteTime("a.txt"));
  for (const char* nome : {".", "..", "sub"}) {
    auto t = f->LastWriteTime(nome);
    ASSERT_FALSE(t) << nome;
    EXPECT_EQ(t.error().kind, ErrorKind::kInvalidInput) << nome;
  }
  // A file that vanished between the read of the folder and its stamp.
  auto t = f->LastWriteTime("sumiu.txt");
  ASSERT_FALSE(t);
  EXPECT_EQ(t.error().kind, ErrorKind::kNotFound);
  EXPECT_FALSE(f->LastWriteTime("sub/../a.txt"));
}

// The Folder is opened on sub, so "../a.txt" would reach the parent. Every refused name must leave
// a.txt in place, including one that would resolve back inside.
TEST_F(Pasta, DeleteFileStaysInsideTheFolder) {
  WriteFile(d / "sub/dentro.txt", "x");
  auto f = Folder::Open((d / "sub"));
  ASSERT_TRUE(f);
  for (const char* nome : {"", ".", "..", "../a.txt", "x/../dentro.txt"}) {
    EXPECT_FALSE(f->DeleteFile(nome)) << nome;
  }
  EXPECT_TRUE(sfs::exists(d / "a.txt"));
  EXPECT_TRUE(f->DeleteFile("dentro.txt"));
  EXPECT_FALSE(sfs::exists(d / "sub/dentro.txt"));
  // The free DeleteFile takes a whole path and refuses folders, leaving sub in place.
  EXPECT_FALSE(DeleteFile(d / "sub"));  // a folder is no file
  EXPECT_TRUE(sfs::is_directory(d / "sub"));
  EXPECT_EQ(DeleteFile(d / "nada.txt").error().kind, ErrorKind::kNotFound);
}

// The result carries the name as the folder holds it, whatever case was asked for.
TEST_F(Pasta, FindFileNoCaseGivesTheNameAsTheFolderHoldsIt) {
  WriteFile(d / "DIR.INI", "1");
  EXPECT_EQ(FindFileNoCase(d / "Dir.InI").value_or(""), d / "DIR.INI");
  EXPECT_EQ(FindFileNoCase(d / "DIR.INI").value_or(""), d / "DIR.INI");
  EXPECT_FALSE(FindFileNoCase(d / "SUB"));  // folders are not files
  EXPECT_FALSE(FindFileNoCase(d / "nada/Dir.InI"));
  EXPECT_EQ(FindFileNoCase(d / "falta.ini").error().kind, ErrorKind::kNotFound);
}

// A missing path, the same path with a trailing slash and an empty string all give kNotFound. So
// does a path naming a regular file instead of a folder.
TEST(PastaAusente, OpenSaysNotFound) {
  TempDir d;
  for (std::string p : {d / "nada", d / "nada/", std::string()}) {
    auto f = Folder::Open(p);
    ASSERT_FALSE(f) << p;
    EXPECT_EQ(f.error().kind, ErrorKind::kNotFound) << p;
  }
  WriteFile(d / "arquivo", "x");
  EXPECT_EQ(Folder::Open(d / "arquivo").error().kind, ErrorKind::kNotFound);
}

}  // namespace
}  // namespace kurno::folder
