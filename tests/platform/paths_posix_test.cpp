/*
 * Checks that paths::TempDir on POSIX uses KURNEX_TEMP_DIR with a trailing slash added, and falls
 * back to /tmp/kurnex/ when the variable is unset.
 */
#include <gtest/gtest.h>

#include "platform/paths.h"
#include "support/env.h"

namespace kurno {
namespace {

TEST(PathsPosix, TempDirStandsForCTemp) {
  {
    testing::ScopedEnv temp("KURNEX_TEMP_DIR", "/x/y");
    EXPECT_EQ(paths::TempDir(), "/x/y/");
  }
  testing::ScopedEnv unset("KURNEX_TEMP_DIR", std::nullopt);
  EXPECT_EQ(paths::TempDir(), "/tmp/kurnex/");
}

}  // namespace
}  // namespace kurno
