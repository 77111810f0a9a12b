// Names that differ only in letter case, side by side: a file system that
// tells case apart.
#include <gtest/gtest.h>

#include "platform/folder_search.h"
#include "support/process.h"

namespace kurno::folder {
namespace {

using kurno::testing::TempDir;
using kurno::testing::WriteFile;

TEST(PastaPosix, FindFileNoCasePrefersTheExactName) {
  TempDir d;
  WriteFile(d / "DIR.INI", "1");
  WriteFile(d / "dir.ini", "2");
  EXPECT_EQ(FindFileNoCase(d / "Dir.InI").value_or(""), d / "DIR.INI");  // first in byte order
  WriteFile(d / "Dir.InI", "3");
  EXPECT_EQ(FindFileNoCase(d / "Dir.InI").value_or(""), d / "Dir.InI");
  EXPECT_FALSE(FindFileNoCase(d / "SUB"));  // folders are not files
  EXPECT_FALSE(FindFileNoCase(d / "nada/Dir.InI"));
}

}  // namespace
}  // namespace kurno::folder
