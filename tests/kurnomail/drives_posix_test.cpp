// Drive letters on POSIX: a letter that no variable maps, or maps to
// nothing, is a drive that does not exist.
#include <gtest/gtest.h>

#include "mail/app/drives.h"

namespace kurno::kurnomail {
namespace {

TEST(DrivesPosix, AnUnmappedLetterIsNoDrive) {
  const TDrives drives([](const std::string& name) -> std::optional<std::string> {
    if (name == "KURNO_DRIVE_Z") return std::string();
    return std::nullopt;
  });
  EXPECT_EQ(drives.Resolve(R"(Q:\a)"), std::nullopt);
  EXPECT_EQ(drives.Resolve(R"(Z:\a)"), std::nullopt);
  EXPECT_FALSE(drives.Exists('Q'));
  EXPECT_FALSE(drives.Exists('Z'));
}

}  // namespace
}  // namespace kurno::kurnomail
