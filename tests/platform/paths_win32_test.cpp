/*
 * Checks the Windows paths: TempDir takes KURNEX_TEMP_DIR with a backslash added, or else
 * C:\Temp\.
 */
#include <gtest/gtest.h>

#include "platform/paths.h"
#include "support/env.h"

namespace kurno {
namespace {

TEST(PathsWin32, TempDirIsCTempUnlessMoved) {
  {
    testing::ScopedEnv temp("KURNEX_TEMP_DIR", "Z:\\x\\y");
    EXPECT_EQ(paths::TempDir(), "Z:\\x\\y\\");
  }
  testing::ScopedEnv unset("KURNEX_TEMP_DIR", std::nullopt);
  EXPECT_EQ(paths::TempDir(), "C:\\Temp\\");
}

TEST(PathsWin32, ChangeFileExtStopsAtADriveOrABackslash) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"C:\\erp\\instr.txt", "C:\\erp\\instr.ret"},
      {"C:\\erp.d\\instr", "C:\\erp.d\\instr.ret"},
      {"C:instr", "C:instr.ret"},
      {"C:.", "C:.ret"},
      {"\\\\servidor\\pasta.x\\instr", "\\\\servidor\\pasta.x\\instr.ret"},
  };
  // A dot in a folder name is not an extension, so ".ret" is appended after the last backslash or
  // drive colon. In "C:." the lone dot counts as an empty extension and is replaced.
  for (const auto& c : cases) EXPECT_EQ(paths::ChangeFileExt(c.in, ".ret"), c.out) << c.in;
}

}  // namespace
}  // namespace kurno
