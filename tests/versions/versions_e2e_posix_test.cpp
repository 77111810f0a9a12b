// Permission bits and symbolic links of what VERS and a result file replace.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>

#include "versions_fixture.h"

namespace kurno::testing {
namespace {

// What VERS and a result file replace keeps its permission bits, and a
// Version.InI that is a symbolic link stays one: the file it points to gets
// the new version.
struct Substituicao {
  const char* nome;
  bool link;    // ERP/Version.InI points to real/Version.InI
  mode_t modo;  // of the file that holds the profile
};

void PrintTo(const Substituicao& c, std::ostream* os) {
  *os << c.nome;
}

class VersSubstitui : public ::testing::TestWithParam<Substituicao> {};

TEST_P(VersSubstitui, GuardaModoELink) {
  const Substituicao& c = GetParam();
  Kurnex k;
  fs::create_directory(k.dir / "real");
  const std::string arquivo = c.link ? k.dir / "real/Version.InI" : k.erp + "Version.InI";
  WriteFile(arquivo, kIni);
  fs::permissions(arquivo, static_cast<fs::perms>(c.modo));
  if (c.link) fs::create_symlink("../real/Version.InI", k.erp + "Version.InI");
  EXPECT_EQ(k.Line("VERS|" + k.erp + "|" + k.erp + "loja.exe"), "True\r\n");
  EXPECT_NE(ReadFile(arquivo).find("Versao_exe=2.10.0.157\r\n"), std::string::npos);
  EXPECT_EQ(static_cast<mode_t>(fs::status(arquivo).permissions()), c.modo);
  EXPECT_EQ(fs::is_symlink(k.erp + "Version.InI"), c.link);
  size_t nomes = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(k.dir / "real")) ++nomes;
  EXPECT_EQ(nomes, c.link ? 1u : 0u);  // no temporary left beside the file
}

INSTANTIATE_TEST_SUITE_P(Casos, VersSubstitui,
                         ::testing::Values(Substituicao{"modo 0600", false, 0600},
                                           Substituicao{"modo 0640", false, 0640},
                                           Substituicao{"link", true, 0644},
                                           Substituicao{"link para 0600", true, 0600}));

TEST(ArquivoRet, SobrescritoGuardaOModo) {
  Kurnex k;
  WriteFile(k.dir / "instr.txt", "VERS|" + k.erp + "|" + k.erp + "loja.exe\r\n");
  WriteFile(k.dir / "instr.ret", "antigo");
  fs::permissions(k.dir / "instr.ret", static_cast<fs::perms>(0640));
  WriteFile(k.erp + "Version.InI", kIni);
  const RunResult r = k.Run({k.dir / "instr.txt"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(k.dir / "instr.ret"), "True\r\n");
  EXPECT_EQ(static_cast<mode_t>(fs::status(k.dir / "instr.ret").permissions()), 0640u);
}

}  // namespace
}  // namespace kurno::testing
