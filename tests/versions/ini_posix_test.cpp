// The system's texts in the profile errors (other systems word them their way).
#include <gtest/gtest.h>

#include "platform/ini.h"
#include "support/process.h"

namespace kurno::ini {
namespace {

TEST(IniPosix, OsErrosTrazemOTextoDoSistema) {
  testing::TempDir d;
  const std::string pasta = d / "";
  EXPECT_EQ(ReadString(pasta, "APP", "V", "x").error().message,
            "Cannot open file \"" + pasta + "\". Is a directory");
  EXPECT_EQ(WriteString(d / "nao/existe.ini", "APP", "V", "1").error().message,
            "Cannot create file \"" + (d / "nao/existe.ini") + "\". No such file or directory");
}

}  // namespace
}  // namespace kurno::ini
