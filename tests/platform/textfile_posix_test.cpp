// The POSIX side of the text files: a device refused, and the system's texts
// in the messages.
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/textfile.h"
#include "support/process.h"

namespace kurno::textfile {
namespace {

TEST(TextFilePosix, ADeviceIsRefused) {
  try {
    ReadLines("/dev/zero");
    ADD_FAILURE() << "read /dev/zero";
  } catch (const KurnoError& e) {
    EXPECT_EQ(e.kind(), "EFOpenError");
  }
}

TEST(TextFilePosix, MessagesCarryTheSystemsText) {
  testing::TempDir dir;
  EXPECT_EQ(LoadLines(dir / "missing.txt").error().message,
            "Cannot open file \"" + (dir / "missing.txt") + "\". No such file or directory");
  EXPECT_EQ(LoadLines(dir.path().string()).error().message,
            "Cannot open file \"" + dir.path().string() + "\". Is a directory");
  EXPECT_EQ(
      SaveAnsi(dir / "no/such/folder.ret", "x").error().message,
      "Cannot create file \"" + (dir / "no/such/folder.ret") + "\". No such file or directory");
}

}  // namespace
}  // namespace kurno::textfile
