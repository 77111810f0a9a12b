// The token file on POSIX: created 0600, replaced atomically, and refused with a
// clear text when missing, empty, garbage, too open or a link.
#include "mail/oauth2/token_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>

#include "support/process.h"

namespace kurno::oauth2 {
namespace {

using kurno::testing::ReadFile;
using kurno::testing::TempDir;
using kurno::testing::WriteFile;

// Keeps only the permission bits, including setuid, setgid and sticky, and drops the file type. A
// failed stat is reported and yields 0 from the zeroed struct.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}

TEST(TokenFile, WrittenOwnerOnlyAndReadBack) {
  TempDir dir;
  const std::string path = dir / "token";
  const mode_t old = umask(0);  // a careless umask must not open the file
  const Status written = WriteTokenFile(path, "rt-1.abc");
  // The umask is restored before any assertion can return early.
  umask(old);
  ASSERT_TRUE(written.ok()) << written.error().message;
  // 0600 under umask 0 shows that the file mode is set explicitly and not left to the umask.
  EXPECT_EQ(ModeOf(path), 0600u);
  // The file holds the token followed by one newline, which ReadTokenFile strips.
  EXPECT_EQ(ReadFile(path), "rt-1.abc\n");
  auto back = ReadTokenFile(path);
  ASSERT_TRUE(back.ok()) << back.error().message;
  EXPECT_EQ(*back, "rt-1.abc");
}

TEST(TokenFile, RewriteReplacesTheFileAndLeavesNoTemporary) {
  TempDir dir;
  const std::string path = dir / "token";
  ASSERT_TRUE(WriteTokenFile(path, "rt-old").ok());
  ASSERT_TRUE(WriteTokenFile(path, "rt-new").ok());
  EXPECT_EQ(*ReadTokenFile(path), "rt-new");
  // A single entry means the replacement left no temporary file in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

// A token with a line break is refused before any file is created.
TEST(TokenFile, ATokenThatIsNoTokenIsNotWritten) {
  TempDir dir;
  EXPECT_FALSE(WriteTokenFile(dir / "token", "two\nlines").ok());
  EXPECT_FALSE(std::filesystem::exists(dir / "token"));
}

struct BadFileCase {
  const char* name;
  std::string bytes;  // the file's content; unused for "missing" and "link"
  mode_t mode;
  enum { File, Missing, Link } kind;
  ErrorKind error;
  std::string inMessage;
};
void PrintTo(const BadFileCase& c, std::ostream* os) {
  *os << c.name;
}

class BadTokenFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadTokenFile, IsRefusedClearly) {
  const BadFileCase& k = GetParam();
  TempDir dir;
  const std::string path = dir / "token";
  if (k.kind == BadFileCase::File) {
    WriteFile(path, k.bytes);
    // chmod after writing makes the mode exact whatever the umask.
    chmod(path.c_str(), k.mode);
  } else if (k.kind == BadFileCase::Link) {
    WriteFile(dir / "real", "SECRET-rt");
    chmod((dir / "real").c_str(), 0600);
    // The target is well formed and owner-only, so the link itself is what must be refused.
    ASSERT_EQ(symlink((dir / "real").c_str(), path.c_str()), 0);
  }
  auto r = ReadTokenFile(path);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind, k.error);
  EXPECT_NE(r.error().message.find(k.inMessage), std::string::npos) << r.error().message;
  // Each error names the path it read and never echoes the file's contents.
  EXPECT_NE(r.error().message.find(path), std::string::npos);
  EXPECT_EQ(r.error().message.find("SECRET"), std::string::npos);
}

// Group read, world read and write by others each fail as an access error, and 20000 bytes is
// refused for its size. The link case checks no message text, since an empty string is always
// found.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadTokenFile,
    ::testing::Values(
        BadFileCase{"missing", "", 0600, BadFileCase::Missing, ErrorKind::kNotFound,
                    "--oauth2-login"},
        BadFileCase{"empty", "", 0600, BadFileCase::File, ErrorKind::kInvalidInput, "vazio"},
        BadFileCase{"blank lines only", "\r\n \n", 0600, BadFileCase::File,
                    ErrorKind::kInvalidInput, "vazio"},
        BadFileCase{"garbage", std::string("SECRET\0\x01\xff zz", 12), 0600, BadFileCase::File,
                    ErrorKind::kInvalidInput, "não contém um token"},
        BadFileCase{"readable by the group", "SECRET-rt\n", 0640, BadFileCase::File,
                    ErrorKind::kAccess, "chmod 600"},
        BadFileCase{"readable by everyone", "SECRET-rt\n", 0644, BadFileCase::File,
                    ErrorKind::kAccess, "chmod 600"},
        BadFileCase{"writable by others", "SECRET-rt\n", 0602, BadFileCase::File,
                    ErrorKind::kAccess, "chmod 600"},
        BadFileCase{"too large", std::string(20000, 'a'), 0600, BadFileCase::File,
                    ErrorKind::kInvalidInput, "grande demais"},
        BadFileCase{"a link", "", 0600, BadFileCase::Link, ErrorKind::kAccess, ""}),
    [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace kurno::oauth2
