// The platform's copy, move and silent delete on real files, with failures
// injected through the OS-call seam.
#include "platform/fileops.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/oscall.h"
#include "support/process.h"

namespace kurno::fileops {
namespace {

namespace sfs = std::filesystem;
using kurno::testing::ReadFile;
using kurno::testing::TempDir;
using kurno::testing::WriteFile;
using oscall::Call;

class FileOps : public ::testing::Test {
 protected:
  void SetUp() override { oscall::Reset(); }
  void TearDown() override { oscall::Reset(); }

  std::string P(const std::string& nome) const { return dir_ / nome; }
  // The names in the test folder, so that a left-over temporary file shows.
  std::vector<std::string> Nomes() const {
    std::vector<std::string> n;
    for (const auto& e : sfs::directory_iterator(dir_.path())) n.push_back(e.path().filename());
    std::sort(n.begin(), n.end());
    return n;
  }
  void Carimba(const std::string& nome, time_t quando) const {
    const timespec t[2] = {{quando, 0}, {quando, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, P(nome).c_str(), t, 0), 0);
  }

  TempDir dir_;
};

TEST_F(FileOps, CopyKeepsBytesTimeAndPermissions) {
  std::string bytes(3 << 20, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  WriteFile(P("a"), bytes);
  ::chmod(P("a").c_str(), 0640);
  Carimba("a", 1000000000);
  WriteFile(P("b"), "velho");
  ASSERT_TRUE(CopyFile(P("a"), P("b")));
  EXPECT_EQ(ReadFile(P("b")), bytes);
  struct stat st;
  ASSERT_EQ(::stat(P("b").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1000000000);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(Nomes(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(FileOps, CopyFallsBackToBlocksWhenTheKernelCannotCopy) {
  WriteFile(P("a"), "conteudo");
  oscall::FailNext(Call::kCopyData, 1, EXDEV);
  ASSERT_TRUE(CopyFile(P("a"), P("b")));
  EXPECT_EQ(ReadFile(P("b")), "conteudo");
}

// Every way a copy can fail part way leaves the old destination as it was
// and no temporary file behind.
TEST_F(FileOps, FailedCopyLeavesTheDestinationAndNoTemporaryFile) {
  struct Caso {
    Call call;
    int erro;
  } casos[] = {
      {Call::kOpenSource, EACCES}, {Call::kCreateTemp, ENOSPC}, {Call::kCopyData, EIO},
      {Call::kCopyData, EFBIG},    {Call::kReplace, EBUSY},
  };
  WriteFile(P("a"), std::string(100000, 'n'));
  for (const auto& c : casos) {
    WriteFile(P("b"), "velho");
    oscall::Reset();
    // copy_file_range and the block fallback both fail.
    oscall::FailNext(c.call, 2, c.erro);
    EXPECT_FALSE(CopyFile(P("a"), P("b"))) << static_cast<int>(c.call);
    EXPECT_EQ(ReadFile(P("b")), "velho") << static_cast<int>(c.call);
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"a", "b"})) << static_cast<int>(c.call);
  }
}

TEST_F(FileOps, CopyRefusesWhatItMustNotReplaceOrRead) {
  WriteFile(P("a"), "novo");
  WriteFile(P("ro"), "somente leitura");
  ::chmod(P("ro").c_str(), 0444);
  sfs::create_directory(P("pasta"));
  ASSERT_EQ(::mkfifo(P("fila").c_str(), 0600), 0);

  auto ro = CopyFile(P("a"), P("ro"));
  ASSERT_FALSE(ro);
  EXPECT_EQ(ro.error().kind, ErrorKind::kAccess);
  EXPECT_EQ(ReadFile(P("ro")), "somente leitura");

  auto pasta = CopyFile(P("a"), P("pasta"));
  ASSERT_FALSE(pasta);
  EXPECT_EQ(pasta.error().kind, ErrorKind::kExists);
  EXPECT_TRUE(sfs::is_directory(P("pasta")));

  auto origemPasta = CopyFile(P("pasta"), P("c"));
  ASSERT_FALSE(origemPasta);
  EXPECT_FALSE(sfs::exists(P("c")));

  // A pipe without a writer neither blocks nor is copied.
  auto fila = CopyFile(P("fila"), P("c"));
  ASSERT_FALSE(fila);
  EXPECT_EQ(fila.error().kind, ErrorKind::kInvalidInput);

  auto falta = CopyFile(P("nada"), P("c"));
  ASSERT_FALSE(falta);
  EXPECT_EQ(falta.error().kind, ErrorKind::kNotFound);
  EXPECT_FALSE(CopyFile("", P("c")));
  EXPECT_FALSE(CopyFile(std::string("a\0b", 3), P("c")));
}

// A copy onto the same file, under any of its names, keeps the file whole.
TEST_F(FileOps, CopyOntoItselfKeepsTheFile) {
  WriteFile(P("a"), "unico");
  ASSERT_EQ(::link(P("a").c_str(), P("duro").c_str()), 0);
  ASSERT_EQ(::symlink(P("a").c_str(), P("simbolico").c_str()), 0);
  for (const char* nome : {"a", "duro", "simbolico"}) {
    EXPECT_TRUE(CopyFile(P("a"), P(nome))) << nome;
    EXPECT_EQ(ReadFile(P("a")), "unico") << nome;
  }
  EXPECT_TRUE(sfs::is_symlink(P("simbolico")));
  EXPECT_EQ(Nomes(), (std::vector<std::string>{"a", "duro", "simbolico"}));
}

TEST_F(FileOps, CopyThroughALinkWritesTheFileItNames) {
  WriteFile(P("a"), "novo");
  WriteFile(P("alvo"), "velho");
  ASSERT_EQ(::symlink("alvo", P("link").c_str()), 0);
  ASSERT_TRUE(CopyFile(P("a"), P("link")));
  EXPECT_TRUE(sfs::is_symlink(P("link")));
  EXPECT_EQ(ReadFile(P("alvo")), "novo");
}

TEST_F(FileOps, MoveNeverReplaces) {
  WriteFile(P("a"), "a");
  WriteFile(P("b"), "b");
  auto r = MoveFile(P("a"), P("b"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ErrorKind::kExists);
  EXPECT_EQ(ReadFile(P("a")), "a");
  EXPECT_EQ(ReadFile(P("b")), "b");

  ASSERT_TRUE(MoveFile(P("a"), P("c")));
  EXPECT_FALSE(sfs::exists(P("a")));
  EXPECT_EQ(ReadFile(P("c")), "a");

  sfs::create_directories(P("pasta/sub"));
  WriteFile(P("pasta/sub/x"), "x");
  ASSERT_TRUE(MoveFile(P("pasta"), P("outra")));
  EXPECT_EQ(ReadFile(P("outra/sub/x")), "x");
  EXPECT_FALSE(MoveFile(P("nada"), P("d")));
}

// Where the file system has no no-replace rename, a hard link stands in for
// it (and still refuses an existing name); where it has no hard links
// either, the name is checked first.
TEST_F(FileOps, MoveFallsBackWithoutTheNoReplaceRename) {
  WriteFile(P("a"), "a");
  WriteFile(P("b"), "b");
  oscall::FailNext(Call::kMove, 1, EINVAL);
  EXPECT_FALSE(MoveFile(P("a"), P("b")));
  EXPECT_EQ(ReadFile(P("b")), "b");
  EXPECT_EQ(oscall::Attempts(Call::kMove), 2u);

  oscall::Reset();
  oscall::FailNext(Call::kMove, 1, EINVAL);
  ASSERT_TRUE(MoveFile(P("a"), P("c")));
  EXPECT_EQ(ReadFile(P("c")), "a");
  EXPECT_FALSE(sfs::exists(P("a")));

  oscall::Reset();
  oscall::FailNext(Call::kMove, 1, ENOSYS);
  oscall::FailNext(Call::kMove, 1, EPERM);  // no hard links either: check, then rename
  EXPECT_FALSE(MoveFile(P("c"), P("b")));
  EXPECT_EQ(ReadFile(P("b")), "b");
  oscall::FailNext(Call::kMove, 1, ENOSYS);
  oscall::FailNext(Call::kMove, 1, EPERM);
  ASSERT_TRUE(MoveFile(P("c"), P("d")));
  EXPECT_EQ(ReadFile(P("d")), "a");
  EXPECT_FALSE(sfs::exists(P("c")));
}

// To another file system (EXDEV): a file is copied and the old name removed;
// a folder stays where it is.
TEST_F(FileOps, MoveAcrossFileSystems) {
  WriteFile(P("a"), "viaja");
  Carimba("a", 1200000000);
  WriteFile(P("existe"), "fica");
  oscall::FailNext(Call::kMove, 1, EXDEV);
  ASSERT_TRUE(MoveFile(P("a"), P("b")));
  EXPECT_EQ(ReadFile(P("b")), "viaja");
  EXPECT_FALSE(sfs::exists(P("a")));
  auto quando = LastWriteTime(P("b"));
  ASSERT_TRUE(quando);
  EXPECT_EQ(*quando, 1200000000);

  oscall::Reset();
  oscall::FailNext(Call::kMove, 1, EXDEV);
  EXPECT_FALSE(MoveFile(P("b"), P("existe")));
  EXPECT_EQ(ReadFile(P("existe")), "fica");
  EXPECT_EQ(ReadFile(P("b")), "viaja");

  // The old name cannot be removed: the new one is taken back.
  oscall::Reset();
  oscall::FailNext(Call::kMove, 1, EXDEV);
  oscall::FailNext(Call::kRemove, 1, EACCES);
  EXPECT_FALSE(MoveFile(P("b"), P("c")));
  EXPECT_EQ(ReadFile(P("b")), "viaja");
  EXPECT_FALSE(sfs::exists(P("c")));

  sfs::create_directory(P("pasta"));
  oscall::Reset();
  oscall::FailNext(Call::kMove, 1, EXDEV);
  auto r = MoveFile(P("pasta"), P("outra"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ErrorKind::kUnsupported);
  EXPECT_TRUE(sfs::is_directory(P("pasta")));
  EXPECT_EQ(Nomes(), (std::vector<std::string>{"b", "existe", "pasta"}));
}

TEST_F(FileOps, DeleteRemovesFilesTreesAndMaskMatches) {
  WriteFile(P("a.txt"), "a");
  sfs::create_directories(P("arvore/x/y"));
  WriteFile(P("arvore/x/y/z.txt"), "z");
  ::chmod(P("arvore/x/y/z.txt").c_str(), 0444);  // read-only files go too
  WriteFile(P("um.TMP"), "");
  WriteFile(P("dois.tmp"), "");
  sfs::create_directory(P("tres.tmp"));
  WriteFile(P("fica.txt"), "");

  ASSERT_TRUE(DeleteSilently(P("a.txt")));
  ASSERT_TRUE(DeleteSilently(P("arvore/")));
  ASSERT_TRUE(DeleteSilently(P("*.tmp")));
  EXPECT_EQ(Nomes(), (std::vector<std::string>{"fica.txt"}));

  auto nada = DeleteSilently(P("*.xyz"));
  ASSERT_FALSE(nada);
  EXPECT_EQ(nada.error().kind, ErrorKind::kNotFound);
  EXPECT_FALSE(DeleteSilently(P("nada")));
  EXPECT_FALSE(DeleteSilently(""));
}

// Links inside the tree are removed, never followed: what they point at
// outside the tree stays.
TEST_F(FileOps, DeleteNeverFollowsALinkOutOfTheTree) {
  sfs::create_directories(P("fora/dentro"));
  WriteFile(P("fora/dentro/precioso"), "p");
  sfs::create_directory(P("arvore"));
  ASSERT_EQ(::symlink(P("fora").c_str(), P("arvore/link").c_str()), 0);
  ASSERT_EQ(::symlink(P("fora").c_str(), P("link-solto").c_str()), 0);
  ASSERT_TRUE(DeleteSilently(P("arvore")));
  ASSERT_TRUE(DeleteSilently(P("link-solto")));
  EXPECT_EQ(ReadFile(P("fora/dentro/precioso")), "p");
  EXPECT_EQ(Nomes(), (std::vector<std::string>{"fora"}));
}

// A file that stays locked is reported; what could go is gone.
TEST_F(FileOps, DeleteReportsWhatStayed) {
  sfs::create_directory(P("arvore"));
  WriteFile(P("arvore/preso"), "");
  oscall::FailNext(Call::kRemove, 1, EBUSY);
  auto r = DeleteSilently(P("arvore"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ErrorKind::kAccess);
  EXPECT_TRUE(sfs::exists(P("arvore")));
}

// Roots, mount points, the home folder and the folders above it are refused
// before anything is touched (every remove would fail here anyway).
TEST_F(FileOps, DeleteRefusesRootsAndTheHomeFolder) {
  sfs::create_directories(P("casa/usuario"));
  WriteFile(P("casa/usuario/dados"), "d");
  const char* antes = std::getenv("HOME");
  const std::string guardado = antes ? antes : "";
  ::setenv("HOME", P("casa/usuario").c_str(), 1);
  oscall::FailNext(Call::kRemove, 1 << 30, EPERM);
  for (std::string alvo : {P("casa/usuario"), P("casa"), P("casa/*"), dir_.path().string(),
                           std::string("/"), std::string("/proc"), std::string("//")}) {
    auto r = DeleteSilently(alvo);
    ASSERT_FALSE(r) << alvo;
    EXPECT_EQ(r.error().kind, ErrorKind::kAccess) << alvo;
  }
  EXPECT_EQ(oscall::Attempts(Call::kRemove), 0u);
  if (antes) {
    ::setenv("HOME", guardado.c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
  EXPECT_EQ(ReadFile(P("casa/usuario/dados")), "d");
}

TEST_F(FileOps, SameFileAndLastWriteTime) {
  WriteFile(P("a"), "a");
  WriteFile(P("b"), "a");
  ASSERT_EQ(::link(P("a").c_str(), P("c").c_str()), 0);
  EXPECT_TRUE(SameFile(P("a"), P("c")));
  EXPECT_FALSE(SameFile(P("a"), P("b")));
  EXPECT_FALSE(SameFile(P("a"), P("nada")));
  Carimba("a", 946684800);
  EXPECT_EQ(LastWriteTime(P("a")).value_or(0), 946684800);
  EXPECT_FALSE(LastWriteTime(P("nada")));
}

}  // namespace
}  // namespace kurno::fileops
