// Windows paths in the folder search: backslashes and drive-letter roots.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/folder_search.h"
#include "support/process.h"

namespace kurno::folder {
namespace {

using kurno::testing::TempDir;
using kurno::testing::WriteFile;

std::string Barras(std::string p) {
  std::replace(p.begin(), p.end(), '/', '\\');
  return p;
}

TEST(PastaWin32, BackslashPathsKeepTheirFolderAsWritten) {
  TempDir d;
  std::filesystem::create_directory(testing::Utf8Path(d / "sub"));
  WriteFile(d / "sub/Dir.InI", "x");
  const std::string pasta = Barras(d / "sub");
  EXPECT_EQ(FindFileNoCase(pasta + "\\DIR.INI").value_or(""), pasta + "\\Dir.InI");
  EXPECT_EQ(FindFileNoCase(pasta + "/dir.ini").value_or(""), pasta + "/Dir.InI");
  EXPECT_TRUE(DeleteFile(pasta + "\\dir.INI"));
  EXPECT_FALSE(std::filesystem::exists(testing::Utf8Path(d / "sub/Dir.InI")));
  EXPECT_EQ(DeleteFile(pasta + "\\Dir.InI").error().kind, ErrorKind::kNotFound);
}

TEST(PastaWin32, ADriveRootIsAFolder) {
  // "C:\x" splits into the root "C:\" and "x", never into "C:" (the current
  // folder of drive C).
  auto f = Folder::Open("C:\\");
  ASSERT_TRUE(f);
  auto e = f->Entries();
  ASSERT_TRUE(e);
  EXPECT_TRUE(std::any_of(e->begin(), e->end(), [](const Entry& x) {
    return x.name == "windows" || x.name == "Windows";
  }));
  EXPECT_EQ(FindFileNoCase("C:\\nao-existe-kurno.txt").error().kind, ErrorKind::kNotFound);
}

}  // namespace
}  // namespace kurno::folder
