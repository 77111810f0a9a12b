// Instruction files that only POSIX can make: a named pipe, a file without
// read permission.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kurnex_fixture.h"

namespace kurno::testing {
namespace {

TEST(KurnexPosix, APipeIsNotReadWhole) {
  Kurnex k;
  mkfifo((k.dir / "fila").c_str(), 0600);  // reading it whole would never end
  ExpectReport(k.Run({k.dir / "fila"}), "EFOpenError");
}

TEST(Kurnex, UnreadableInstructionFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  Kurnex k;
  WriteFile(k.dir / "i.txt", "FEX|x");
  chmod((k.dir / "i.txt").c_str(), 0);
  ExpectReport(k.Run({k.dir / "i.txt"}), "EFOpenError");
}

}  // namespace
}  // namespace kurno::testing
