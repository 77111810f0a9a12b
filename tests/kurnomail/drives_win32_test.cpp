// Drive letters on Windows: a letter that no variable maps is the system's
// own drive, with ".." kept inside it; a letter the system does not have is
// refused; a mapping still wins over the real drive.
#include <windows.h>
#include <gtest/gtest.h>

#include <cctype>

#include "mail/app/drives.h"
#include "support/process.h"

namespace kurno::kurnomail {
namespace {

using testing::TempDir;

std::optional<std::string> NoVariables(const std::string&) {
  return std::nullopt;
}

TEST(DrivesWin32, AnUnmappedLetterIsTheSystemsDrive) {
  TempDir dir;
  const char letter = static_cast<char>(std::toupper(dir.path().string()[0]));
  ASSERT_TRUE(HasDriveLetter(dir.path().string())) << dir.path().string();
  const TDrives drives(NoVariables);
  EXPECT_TRUE(drives.Exists(letter));
  const std::string drive{letter, ':'};
  EXPECT_EQ(drives.Resolve(drive + R"(\a\..\..\b\c.ini)"), drive + R"(\b\c.ini)");
  EXPECT_EQ(drives.Resolve(drive + "/a/b/"), drive + R"(\a\b\)");
}

TEST(DrivesWin32, ALetterTheSystemDoesNotHaveIsRefused) {
  const DWORD present = GetLogicalDrives();
  char missing = 0;
  for (char c = 'Z'; c >= 'D' && !missing; --c) {
    if (!(present & (1u << (c - 'A')))) missing = c;
  }
  ASSERT_NE(missing, 0) << "every drive letter is taken";
  const TDrives drives(NoVariables);
  EXPECT_FALSE(drives.Exists(missing));
  EXPECT_EQ(drives.Resolve(std::string{missing, ':', '\\', 'a'}), std::nullopt);
}

TEST(DrivesWin32, AMappingWinsOverTheRealDrive) {
  TempDir dir;
  const std::string folder = dir.path().string();
  const TDrives drives([&](const std::string& name) -> std::optional<std::string> {
    if (name == "KURNO_DRIVE_C") return folder;
    return std::nullopt;
  });
  EXPECT_EQ(drives.Resolve(R"(C:\Sistemas\MAILPED.ini)"), folder + R"(\Sistemas\MAILPED.ini)");
}

}  // namespace
}  // namespace kurno::kurnomail
