// The fixtures' origin: the Python script beside them (run on Linux only).
#include <gtest/gtest.h>

#include <string>

#include "support/process.h"

namespace kurno::pe {
namespace {

std::string Fixture(const std::string& name) {
  return KURNO_PE_FIXTURES + name;
}

// The committed fixtures are what the script beside them writes.
TEST(PeVersion, FixturesVemDoScript) {
  testing::TempDir d;
  const auto r = testing::Run({"/usr/bin/python3", Fixture("make_pe.py"), d.path().string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* n : {"versao_pe32.exe", "versao_pe64.exe", "sem_versao.exe"}) {
    EXPECT_EQ(testing::ReadFile(d / n), testing::ReadFile(Fixture(n))) << n;
  }
}

}  // namespace
}  // namespace kurno::pe
