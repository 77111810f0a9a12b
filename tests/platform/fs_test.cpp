/*
 * Portable checks of the fs layer. WriteWholeFileAtomic, ReadWholeFile and ForceDirectories report
 * failure through a returned Status or Result, whose error carries a kind and a non-empty message.
 * Messages made by the library are compared exactly. For the system's own texts the tests check
 * only that some text is present.
 */
#include "platform/fs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"

namespace kurno::fs {
namespace {

namespace sfs = std::filesystem;

// Names in the folder, so a test sees a temporary left behind.
std::vector<std::string> Entries(const sfs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : sfs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // Sorted so the listing compares independently of iteration order.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(WriteWholeFileAtomic, Failures) {
  testing::TempDir dir;
  struct Case {
    std::string path;
    ErrorKind kind;
    std::string message;
  } cases[] = {
      {"", ErrorKind::kInvalidInput, "The file name is empty."},
      {std::string("a\0b", 3), ErrorKind::kInvalidInput, "The file name is invalid."},
      // The system's texts differ; tests of their own check them.
      {dir / "no/such/folder.ret", ErrorKind::kNotFound, ""},
      {dir.path().string(), ErrorKind::kInvalidInput, ""},
  };
  // The second case is "a\0b" of length 3: the embedded NUL makes the name invalid rather than
  // cutting it short.
  for (const Case& c : cases) {
    const Status s = WriteWholeFileAtomic(c.path, "x");
    ASSERT_FALSE(s) << c.path;
    EXPECT_EQ(s.error().kind, c.kind) << c.path;
    // An empty expected message means only the kind is checked, because that text comes from the
    // system.
    if (!c.message.empty()) {
      EXPECT_EQ(s.error().message, c.message) << c.path;
    }
    EXPECT_FALSE(s.error().message.empty()) << c.path;
  }
  // No failed write leaves anything in the folder.
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{});
}

// Several writers of one process replacing the same files at once: every
// write lands whole and no temporary is left behind.
TEST(WriteWholeFileAtomic, WritersInOneProcessDoNotCollide) {
  testing::TempDir dir;
  constexpr int kThreads = 6;
  constexpr int kWrites = 40;
  std::vector<std::thread> threads;
  std::vector<int> failures(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value so each thread keeps its own index.
    threads.emplace_back([&, t] {
      // Each thread's content identifies it. For example, thread 3 writes 1003 copies of 'd'.
      const std::string content(1000 + t, static_cast<char>('a' + t));
      for (int i = 0; i < kWrites; ++i) {
        if (!WriteWholeFileAtomic(dir / "shared.ret", content)) ++failures[t];
        if (!WriteWholeFileAtomic(dir / ("own" + std::to_string(t)), content)) ++failures[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
  const std::string shared = testing::ReadFile(dir / "shared.ret");
  ASSERT_GE(shared.size(), 1000u);
  // The shared file must come whole from one writer. Its length minus 1000 gives that writer's
  // index, and every byte must be that writer's letter.
  EXPECT_EQ(shared, std::string(shared.size(), static_cast<char>('a' + (shared.size() - 1000))));
  // Six own files plus the shared one make seven entries, so no temporary was left behind.
  EXPECT_EQ(Entries(dir.path()).size(), kThreads + 1u);
}

TEST(ReadWholeFile, ReadsAndRefuses) {
  testing::TempDir dir;
  testing::WriteFile(dir / "f.txt", std::string("a\0b", 3));
  // Bytes after an embedded NUL are read intact.
  EXPECT_EQ(ReadWholeFile(dir / "f.txt").value(), std::string("a\0b", 3));
  struct Case {
    std::string path;
    ErrorKind kind;
    std::string message;
  } cases[] = {
      {"", ErrorKind::kInvalidInput, "The file name is empty."},
      {dir / "missing", ErrorKind::kNotFound, ""},
      {dir.path().string(), ErrorKind::kInvalidInput, ""},
  };
  for (const Case& c : cases) {
    const Result<std::string> r = ReadWholeFile(c.path);
    ASSERT_FALSE(r) << c.path;
    EXPECT_EQ(r.error().kind, c.kind) << c.path;
    if (!c.message.empty()) {
      EXPECT_EQ(r.error().message, c.message) << c.path;
    }
    EXPECT_FALSE(r.error().message.empty()) << c.path;
  }
}

TEST(ForceDirectories, SaysWhyItFailed) {
  testing::TempDir dir;
  testing::WriteFile(dir / "f.txt", "x");
  // A file where a folder of the path should be: that folder cannot be made.
  const Status s = ForceDirectories(dir / "f.txt/sub");
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().kind, ErrorKind::kExists);
  EXPECT_FALSE(s.error().message.empty());
  // An empty path is invalid input, not a missing folder.
  EXPECT_EQ(ForceDirectories("").error().kind, ErrorKind::kInvalidInput);
}

}  // namespace
}  // namespace kurno::fs
