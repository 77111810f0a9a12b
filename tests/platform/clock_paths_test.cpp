/*
 * Tests the fake clock, the path helpers and the file-system helpers. The fake clock's Sleep
 * advances simulated time and fires hooks registered with At once their time is reached, in time
 * order rather than registration order. The path and fs cases cover empty names, dots in directory
 * names, a trailing NUL and a directory path that runs through a file.
 */
#include <gtest/gtest.h>

#include "platform/fs.h"
#include "platform/paths.h"
#include "support/fake_clock.h"
#include "support/env.h"
#include "support/process.h"

namespace kurno {
namespace {

TEST(FakeClock, SleepAdvancesAndRunsHooksInOrder) {
  FakeClock clock;
  std::vector<int> fired;
  clock.At(1500, [&] { fired.push_back(1500); });
  clock.At(500, [&] { fired.push_back(500); });
  clock.Sleep(400);
  EXPECT_TRUE(fired.empty());
  clock.Sleep(1000);
  // After 1400 ms, only the 500 hook has fired.
  EXPECT_EQ(fired, std::vector<int>{500});
  clock.Sleep(100);
  EXPECT_EQ(fired, (std::vector<int>{500, 1500}));
  // 400 + 1000 + 100 = 1500; sleeps() counts the calls, not the milliseconds.
  EXPECT_EQ(clock.TickCount(), 1500u);
  EXPECT_EQ(clock.sleeps(), 3u);
}

TEST(Paths, ChangeFileExt) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"/erp/instr.txt", "/erp/instr.ret"},
      {"/erp/instr", "/erp/instr.ret"},
      {"/erp.d/instr", "/erp.d/instr.ret"},
      {"/erp/a.b.c", "/erp/a.b.ret"},
      {"instr.", "instr.ret"},
      {".hidden", ".ret"},
      {"", ".ret"},
  };
  // Only the last dot of the final name counts; a dot in a directory name is ignored, and an empty
  // path yields just the extension.
  for (const auto& c : cases) EXPECT_EQ(paths::ChangeFileExt(c.in, ".ret"), c.out);
}

TEST(Paths, TempDirComesFromTheEnvironment) {
  testing::ScopedEnv temp("KURNEX_TEMP_DIR", "/x/y/");
  EXPECT_EQ(paths::TempDir(), "/x/y/");
}

TEST(Fs, ExistenceAndForceDirectories) {
  testing::TempDir dir;
  testing::WriteFile(dir / "f.txt", "x");
  EXPECT_TRUE(fs::FileExists(dir / "f.txt"));
  EXPECT_FALSE(fs::FileExists(dir.path().string()));
  EXPECT_TRUE(fs::DirectoryExists(dir.path().string()));
  // A trailing NUL byte must not let the name match the real file.
  EXPECT_FALSE(fs::FileExists(std::string(dir / "f.txt") + std::string(1, '\0')));
  EXPECT_FALSE(fs::FileExists(""));
  EXPECT_TRUE(fs::ForceDirectories(dir / "a/b/c/"));
  EXPECT_TRUE(fs::DirectoryExists(dir / "a/b/c"));
  // Fails because f.txt is a file and cannot hold a subdirectory.
  EXPECT_FALSE(fs::ForceDirectories(dir / "f.txt/sub"));
}

}  // namespace
}  // namespace kurno
