// The Windows file operations under the file commands: copy, move (REN), the
// silent delete (DELT) with its refusals, and the same-file and stamp reads.
#include <windows.h>
#undef CopyFile
#undef MoveFile

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fileops.h"
#include "support/env.h"
#include "support/process.h"

namespace kurno::fileops {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::Utf8Path;
using testing::WriteFile;
namespace sfs = std::filesystem;

// Fixture over a fresh TempDir whose Nomes lists only top-level names, sorted, so a temporary file
// left beside a target shows up.
class FileOpsWin32 : public ::testing::Test {
 protected:
  // Paths as the commands get them: backslashes only.
  std::string P(const std::string& nome) const {
    std::string p = dir_ / nome;
    // Slashes inside nome are turned too, so P("Users/eu") gives "...\Users\eu".
    std::replace(p.begin(), p.end(), '/', '\\');
    return p;
  }
  std::vector<std::string> Nomes() const {
    std::vector<std::string> n;
    for (const auto& e : sfs::directory_iterator(dir_.path())) {
      // Converted to UTF-8 so the names compare with literals such as "ação".
      n.push_back(testing::Utf8String(e.path().filename()));
    }
    std::sort(n.begin(), n.end());
    return n;
  }
  void SomenteLeitura(const std::string& nome) const {
    // The attributes are replaced by read-only alone; the assert fails the test if Windows
    // refuses.
    ASSERT_TRUE(SetFileAttributesW(Utf8Path(P(nome)).c_str(), FILE_ATTRIBUTE_READONLY));
  }

  TempDir dir_;
};

TEST_F(FileOpsWin32, CopyKeepsBytesAndStampAndRefusesAReadOnlyOrFolderTarget) {
  WriteFile(P("a.txt"), std::string("a\0b\r\n", 5));
  // The source's stamp is moved back 48 hours, so a copy that took the current time would not
  // match it.
  sfs::last_write_time(Utf8Path(P("a.txt")),
                       sfs::last_write_time(Utf8Path(P("a.txt"))) - std::chrono::hours(48));
  ASSERT_TRUE(CopyFile(P("a.txt"), P("b.txt")));
  EXPECT_EQ(ReadFile(P("b.txt")), std::string("a\0b\r\n", 5));
  EXPECT_EQ(LastWriteTime(P("b.txt")).value(), LastWriteTime(P("a.txt")).value());

  WriteFile(P("ro.txt"), "protegido");
  SomenteLeitura("ro.txt");
  auto ro = CopyFile(P("a.txt"), P("ro.txt"));
  ASSERT_FALSE(ro);
  EXPECT_EQ(ro.error().kind, ErrorKind::kAccess);
  EXPECT_EQ(ReadFile(P("ro.txt")), "protegido");

  sfs::create_directory(Utf8Path(P("pasta")));
  auto pasta = CopyFile(P("a.txt"), P("pasta"));
  ASSERT_FALSE(pasta);
  EXPECT_EQ(pasta.error().kind, ErrorKind::kExists);
  // No temporary left beside the targets.
  EXPECT_EQ(Nomes(), (std::vector<std::string>{"a.txt", "b.txt", "pasta", "ro.txt"}));
}

TEST_F(FileOpsWin32, MoveRenamesFilesAndFoldersButNeverReplaces) {
  WriteFile(P("a"), "a");
  WriteFile(P("b"), "b");
  // "B" collides with the existing "b" because Windows compares names without case, so the move is
  // refused with kExists.
  auto r = MoveFile(P("a"), P("B"));  // names compare without case on Windows
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ErrorKind::kExists);
  EXPECT_EQ(ReadFile(P("b")), "b");
  ASSERT_TRUE(MoveFile(P("a"), P("ação")));
  EXPECT_EQ(ReadFile(P("ação")), "a");
  sfs::create_directories(Utf8Path(P("pasta/sub")));
  WriteFile(P("pasta/sub/x"), "x");
  ASSERT_TRUE(MoveFile(P("pasta"), P("outra")));
  EXPECT_EQ(ReadFile(P("outra/sub/x")), "x");
  // A missing source is reported as kNotFound, not as a generic failure.
  EXPECT_EQ(MoveFile(P("nada"), P("d")).error().kind, ErrorKind::kNotFound);
}

TEST_F(FileOpsWin32, DeleteTakesTreesReadOnlyFilesAndMasksWithoutCase) {
  sfs::create_directories(Utf8Path(P("arvore/x/y")));
  WriteFile(P("arvore/x/y/z.txt"), "z");
  SomenteLeitura("arvore/x/y/z.txt");
  WriteFile(P("um.TMP"), "");
  WriteFile(P("dois.tmp"), "");
  sfs::create_directory(Utf8Path(P("tres.tmp")));
  WriteFile(P("fica.txt"), "");
  // A trailing backslash still names the folder, and the read-only file deep inside goes with the
  // tree.
  ASSERT_TRUE(DeleteSilently(P("arvore\\")));
  // The mask matches "um.TMP" despite the case and also the folder "tres.tmp".
  ASSERT_TRUE(DeleteSilently(P("*.tmp")));
  EXPECT_EQ(Nomes(), std::vector<std::string>{"fica.txt"});
  // A mask that matches nothing is kNotFound, not success.
  EXPECT_EQ(DeleteSilently(P("*.xyz")).error().kind, ErrorKind::kNotFound);
  EXPECT_EQ(DeleteSilently(P("nada")).error().kind, ErrorKind::kNotFound);
}

// Drive roots, the user's profile folder and the folders above it are
// refused before anything is touched.
TEST_F(FileOpsWin32, DeleteRefusesDriveRootsAndTheProfile) {
  sfs::create_directories(Utf8Path(P("Users/eu")));
  WriteFile(P("Users/eu/dados"), "d");
  // USERPROFILE points at the fake profile only while perfil lives.
  testing::ScopedEnv perfil("USERPROFILE", P("Users\\eu"));
  // The targets cover the profile with and without a trailing separator, its parent, a different
  // case, drive roots with and without a backslash, forward slashes, and a lone backslash.
  for (const std::string& alvo :
       {P("Users\\eu"), P("Users\\eu\\"), P("Users"), P("users\\EU"), std::string("C:\\"),
        std::string("C:"), std::string("Z:\\"), std::string("c:/"), std::string("\\")}) {
    auto r = DeleteSilently(alvo);
    ASSERT_FALSE(r) << alvo;
    EXPECT_EQ(r.error().kind, ErrorKind::kAccess) << alvo;
  }
  EXPECT_EQ(ReadFile(P("Users/eu/dados")), "d");
}

// A path that names a share on another machine: nothing there to delete, and
// it is never taken for a local folder.
TEST_F(FileOpsWin32, UncLookingPathsNameNothingHere) {
  // A local file named like the server must stay untouched by every call below.
  WriteFile(P("servidor"), "local");
  for (const std::string& alvo :
       {std::string("\\\\servidor\\pasta\\x.txt"), std::string("\\\\servidor\\pasta"),
        std::string("\\\\servidor"), std::string("//servidor/pasta/*.txt")}) {
    EXPECT_FALSE(DeleteSilently(alvo)) << alvo;
    EXPECT_FALSE(CopyFile(alvo, P("copia"))) << alvo;
  }
  // Nothing was copied into "copia" and the local "servidor" survived.
  EXPECT_EQ(Nomes(), std::vector<std::string>{"servidor"});
}

TEST_F(FileOpsWin32, SameFileThroughAHardLinkAndAnotherSpelling) {
  WriteFile(P("a.txt"), "a");
  WriteFile(P("b.txt"), "a");
  // CreateHardLinkW takes the new name first and the existing file second.
  ASSERT_TRUE(CreateHardLinkW(Utf8Path(P("c.txt")).c_str(), Utf8Path(P("a.txt")).c_str(), nullptr));
  EXPECT_TRUE(SameFile(P("a.txt"), P("c.txt")));
  EXPECT_TRUE(SameFile(P("a.txt"), P("A.TXT")));
  // A ".." through the folder "x", which does not exist, is still expected to name a.txt.
  EXPECT_TRUE(SameFile(P("a.txt"), dir_ / "x/../a.txt"));
  EXPECT_FALSE(SameFile(P("a.txt"), P("b.txt")));
  EXPECT_FALSE(SameFile(P("a.txt"), P("nada")));
  // Copying a file onto itself leaves it alone.
  ASSERT_TRUE(CopyFile(P("a.txt"), P("A.TXT")));
  EXPECT_EQ(ReadFile(P("a.txt")), "a");
}

}  // namespace
}  // namespace kurno::fileops
