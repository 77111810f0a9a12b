/*
 * Checks on POSIX how WriteWholeFileAtomic replaces a file and how posix::CreateTempBeside picks a
 * temporary name. A replaced file keeps its old mode, a new file gets the default mode less the
 * umask, and symbolic links are followed to their target and stay in place. After each write the
 * folder holds nothing extra. Temporary names come from a scripted generator, so the test can show
 * which taken names are passed over. The last test compares the system's own error texts. Each
 * test works in its own TempDir, so exact folder listings can be compared.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/posix/temp_file.h"
#include "support/process.h"

namespace kurno::fs {
namespace {

namespace sfs = std::filesystem;

// Uses lstat, so for a link this reports the link's own mode, not its target's. The mask 07777
// drops the file-type bits and keeps the permission, setuid, setgid and sticky bits.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Names in the folder, so a test sees a temporary left behind.
std::vector<std::string> Entries(const sfs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : sfs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // Sorted so that comparing with an expected list does not depend on the order the directory
  // iterator yields.
  std::sort(names.begin(), names.end());
  return names;
}

// Parameterised by the permission bits the file has before it is replaced.
class ModeTest : public ::testing::TestWithParam<mode_t> {};

TEST_P(ModeTest, AReplacedFileKeepsItsMode) {
  testing::TempDir dir;
  const std::string path = dir / "Version.InI";
  testing::WriteFile(path, "[APP]\r\nVersao_exe=1.0\r\n");
  // chmod sets the bits exactly, unaffected by the umask, so the mode checked after the write is
  // the parameter itself.
  ASSERT_EQ(::chmod(path.c_str(), GetParam()), 0);
  ASSERT_TRUE(WriteWholeFileAtomic(path, "[APP]\r\nVersao_exe=2.0\r\n"));
  EXPECT_EQ(testing::ReadFile(path), "[APP]\r\nVersao_exe=2.0\r\n");
  EXPECT_EQ(ModeOf(path), GetParam());
  // Only the target remains, so the temporary used for the replacement is not left in the folder.
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"Version.InI"});
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeTest, ::testing::Values(0600, 0640, 0644, 0664, 0700, 0755));

TEST(WriteWholeFileAtomic, ANewFileGetsTheUsualModeLessTheUmask) {
  testing::TempDir dir;
  // umask returns the previous mask, which is put back straight after the call so that later tests
  // see the process mask unchanged. The mask 027 clears group write and all bits for others, which
  // is why 0640 is expected.
  const mode_t mask = ::umask(027);
  // The status is kept and checked only after the umask is restored, so a failed assertion cannot
  // leave the mask changed.
  const Status s = WriteWholeFileAtomic(dir / "novo.ret", "True\r\n");
  ::umask(mask);
  ASSERT_TRUE(s);
  EXPECT_EQ(ModeOf(dir / "novo.ret"), 0640u);
}

// One symbolic-link layout for the parameterised test below.
struct LinkCase {
  const char* name;
  // Links to create, in order: (link name, where it points), relative to the
  // test folder; the write goes to the first one.
  std::vector<std::pair<std::string, std::string>> links;
  const char* file;  // the file that must receive the bytes
  bool existed;      // the file was there before
};

// Lets gtest print each case by its name in test output.
void PrintTo(const LinkCase& c, std::ostream* os) {
  *os << c.name;
}

class LinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkTest, TheFileALinkPointsToIsWrittenAndTheLinkStays) {
  const LinkCase& c = GetParam();
  testing::TempDir dir;
  // Relative link targets such as "real/v.ini" and "../v.ini" resolve against this subfolder or
  // its parent.
  sfs::create_directory(dir / "real");
  // A file that exists gets mode 0600, so the check after the write shows that the mode survived
  // the replacement.
  if (c.existed) {
    testing::WriteFile(dir / c.file, "old");
    ::chmod((dir / c.file).c_str(), 0600);
  }
  // create_symlink takes the target first and then the link's own path. Relative targets are
  // stored as given and resolve from the link's folder.
  for (const auto& [link, to] : c.links) sfs::create_symlink(to, dir / link);
  auto entriesBefore = Entries(dir.path());
  auto realBefore = Entries(dir / "real");

  // In the "chain" case this writes through a.ini, which leads to b.ini and then to real/v.ini.
  ASSERT_TRUE(WriteWholeFileAtomic(dir / c.links.front().first, "new"));
  EXPECT_EQ(testing::ReadFile(dir / c.file), "new");
  for (const auto& [link, to] : c.links) {
    EXPECT_TRUE(sfs::is_symlink(dir / link)) << link;
    // read_symlink still returning the stored target shows that the link was not replaced by a
    // regular file.
    EXPECT_EQ(sfs::read_symlink(dir / link), to) << link;
  }
  if (c.existed) EXPECT_EQ(ModeOf(dir / c.file), 0600u);
  // Nothing left beside the link or the file, and nothing new but the file.
  if (!c.existed) {
    // A prefix test picks the listing that must gain the new file. For example, "real/v.ini" adds
    // "v.ini" to the listing of real, and "v.ini" adds it to the top folder's listing.
    auto& list = std::string(c.file).rfind("real/", 0) == 0 ? realBefore : entriesBefore;
    list.push_back(sfs::path(c.file).filename());
    std::sort(list.begin(), list.end());
  }
  // Both listings must match exactly: the target file is the only name allowed to be new.
  EXPECT_EQ(Entries(dir.path()), entriesBefore);
  EXPECT_EQ(Entries(dir / "real"), realBefore);
}

// "up and down" writes through real/l.ini to v.ini in the test folder. "dangling" points at a file
// that does not exist yet, and the write must create it.
INSTANTIATE_TEST_SUITE_P(
    Links, LinkTest,
    ::testing::Values(
        LinkCase{"relative", {{"Version.InI", "real/v.ini"}}, "real/v.ini", true},
        LinkCase{"chain", {{"a.ini", "b.ini"}, {"b.ini", "real/v.ini"}}, "real/v.ini", true},
        LinkCase{"up and down", {{"real/l.ini", "../v.ini"}}, "v.ini", true},
        LinkCase{"dangling", {{"Version.InI", "real/v.ini"}}, "real/v.ini", false}));

TEST(WriteWholeFileAtomic, AnAbsoluteLinkAndALoop) {
  testing::TempDir dir;
  testing::WriteFile(dir / "v.ini", "old");
  // The link stores an absolute path.
  sfs::create_symlink(dir / "v.ini", dir / "abs.ini");
  ASSERT_TRUE(WriteWholeFileAtomic(dir / "abs.ini", "new"));
  EXPECT_EQ(testing::ReadFile(dir / "v.ini"), "new");
  EXPECT_TRUE(sfs::is_symlink(dir / "abs.ini"));

  // The links a and b point at each other, so the path never reaches a file.
  sfs::create_symlink("b", dir / "a");
  sfs::create_symlink("a", dir / "b");
  const Status s = WriteWholeFileAtomic(dir / "a", "x");
  ASSERT_FALSE(s);
  // The loop is reported as invalid input, and the link a is still there afterwards.
  EXPECT_EQ(s.error().kind, ErrorKind::kInvalidInput);
  EXPECT_TRUE(sfs::is_symlink(dir / "a"));
}

// A temporary name that is taken, by a file or by a link planted to catch the
// write, is passed over, and what holds it is left alone.
TEST(CreateTempBeside, PassesOverTakenNamesAndNeverFollowsALink) {
  testing::TempDir dir;
  const std::string target = dir / "out.ret";
  testing::WriteFile(target + ".~aaa", "planted");
  testing::WriteFile(dir / "victim", "victim");
  // The second name is held by a link to "victim". Following that link would overwrite "victim".
  sfs::create_symlink(dir / "victim", target + ".~bbb");
  const char* names[] = {"aaa", "bbb", "ccc"};
  int next = 0;
  auto made = posix::CreateTempBeside(target, 0600, [&] { return std::string(names[next++]); });
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_EQ(made->path, target + ".~ccc");
  // Three calls: "aaa" is taken by the file, "bbb" by the link, and "ccc" is free.
  EXPECT_EQ(next, 3);
  ::close(made->fd);
  EXPECT_EQ(testing::ReadFile(target + ".~aaa"), "planted");
  // "victim" is unchanged, so the link was not followed when the temporary was created.
  EXPECT_EQ(testing::ReadFile(dir / "victim"), "victim");
  EXPECT_EQ(ModeOf(target + ".~ccc"), 0600u);
}

TEST(CreateTempBeside, GivesUpWhenEveryNameIsTaken) {
  testing::TempDir dir;
  const std::string target = dir / "out.ret";
  testing::WriteFile(target + ".~same", "planted");
  int tries = 0;
  // Every call offers the same taken name.
  auto made = posix::CreateTempBeside(target, 0600, [&] {
    ++tries;
    return std::string("same");
  });
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().kind, ErrorKind::kExists);
  // The search gives up after 100 attempts and reports kExists.
  EXPECT_EQ(tries, 100);
}

TEST(CreateTempBeside, RandomSuffixesDiffer) {
  const std::string a = posix::RandomSuffix();
  const std::string b = posix::RandomSuffix();
  // A suffix is 12 lowercase hex digits. Two calls in a row are expected to differ.
  EXPECT_EQ(a.size(), 12u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
}

// The system's own texts for the failures (the portable tests check kinds).
TEST(FsMessages, TheSystemsTexts) {
  testing::TempDir dir;
  testing::WriteFile(dir / "f.txt", "x");
  // Each call runs while the array is built, and only its error is kept.
  struct Case {
    std::string what;
    Error error;
    ErrorKind kind;
    std::string message;
  } cases[] = {
      {"write, no folder", WriteWholeFileAtomic(dir / "no/such/folder.ret", "x").error(),
       ErrorKind::kNotFound, "No such file or directory"},
      {"write, a folder", WriteWholeFileAtomic(dir.path().string(), "x").error(),
       ErrorKind::kInvalidInput, "Is a directory"},
      {"read, missing", ReadWholeFile(dir / "missing").error(), ErrorKind::kNotFound,
       "No such file or directory"},
      {"read, a folder", ReadWholeFile(dir.path().string()).error(), ErrorKind::kInvalidInput,
       "Is a directory"},
      {"read, a device", ReadWholeFile("/dev/null").error(), ErrorKind::kInvalidInput,
       "Not a regular file"},
      {"folder over a file", ForceDirectories(dir / "f.txt/sub").error(), ErrorKind::kExists,
       "File exists"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.kind, c.kind) << c.what;
    EXPECT_EQ(c.error.message, c.message) << c.what;
  }
}

}  // namespace
}  // namespace kurno::fs
