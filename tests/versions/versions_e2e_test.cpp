// VERS and VIE through the built kurnex: instruction files and direct mode,
// comparing what it writes byte for byte.
#include <gtest/gtest.h>

#include <filesystem>

#include "versions_fixture.h"

namespace kurno::testing {
namespace {

// VERS replaces only Versao_exe inside [APP]. The comment line, the blank line and the same key
// under [Outra] come back byte for byte. The second call, with lowercase "vers" and the 64-bit
// fixture, overwrites the value the first call wrote.
TEST(Vers, GravaAVersaoEGuardaORestoDoIni) {
  Kurnex k;
  WriteFile(k.erp + "Version.InI", kIni);
  EXPECT_EQ(k.Line("VERS|" + k.erp + "|" + k.erp + "loja.exe"), "True\r\n");
  EXPECT_EQ(ReadFile(k.erp + "Version.InI"),
            "; versão instalada\r\n[APP]\r\nVersao_exe=2.10.0.157\r\nNome=Loja\r\n\r\n"
            "[Outra]\r\nVersao_exe=9\r\n");
  EXPECT_EQ(k.Line("vers|" + k.erp + "|" + k.erp + "loja64.exe"), "True\r\n");
  EXPECT_EQ(ReadFile(k.erp + "Version.InI"),
            "; versão instalada\r\n[APP]\r\nVersao_exe=1.2.3.4\r\nNome=Loja\r\n\r\n"
            "[Outra]\r\nVersao_exe=9\r\n");
}

// With no [APP] section in the file, one is appended after the existing text, holding just the
// Versao_exe key.
TEST(Vers, SemSecaoAppAcrescentaASecao) {
  Kurnex k;
  WriteFile(k.erp + "Version.InI", "[Outra]\r\nX=1\r\n");
  EXPECT_EQ(k.Line("VERS|" + k.erp + "|" + k.erp + "loja.exe"), "True\r\n");
  EXPECT_EQ(ReadFile(k.erp + "Version.InI"),
            "[Outra]\r\nX=1\r\n[APP]\r\nVersao_exe=2.10.0.157\r\n");
}

// One failing VERS case: the fields written after "VERS|" and a text that must appear in kurnex's
// stderr.
struct Falha {
  const char* nome;
  std::string campos;  // {E} stands for the ERP folder with its final "/", {P} without
  std::string mensagem;
};

void PrintTo(const Falha& f, std::ostream* os) {
  *os << f.nome;
}

class VersFalha : public ::testing::TestWithParam<Falha> {};

// Every failure must still exit 0, write "False" to the result file and leave Version.InI exactly
// as kIni.
TEST_P(VersFalha, FalsoComMensagemSemTocarNoIni) {
  Kurnex k;
  WriteFile(k.erp + "Version.InI", kIni);
  // {E} is expanded before {P}; {P} is erp without its last character, so "/tmp/x/ERP/" becomes
  // "/tmp/x/ERP".
  auto expand = [&](std::string s) {
    for (size_t p; (p = s.find("{E}")) != std::string::npos;) s.replace(p, 3, k.erp);
    const std::string semBarra = k.erp.substr(0, k.erp.size() - 1);
    for (size_t p; (p = s.find("{P}")) != std::string::npos;) s.replace(p, 3, semBarra);
    return s;
  };
  RunResult r;
  EXPECT_EQ(k.Line("VERS|" + expand(GetParam().campos), &r), "False\r\n");
  EXPECT_NE(r.err.find(expand(GetParam().mensagem)), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(k.erp + "Version.InI"), kIni);
}

// The message ends in a space and CRLF, and the missing path follows it directly.
const std::string kNaoEncontrado =
    "Não foi possível executar o programa\r\nArquivo não encontrado \r\n";

// An empty folder field fails before any file is touched. Passing Version.InI itself as the
// program shows that a non-PE file gets the same message as a PE without a version resource.
INSTANTIATE_TEST_SUITE_P(
    Casos, VersFalha,
    ::testing::Values(
        Falha{"pasta vazia", "|{E}loja.exe",
              "Erro no programa \"GetVersionEXE\"\rFalta paramentro na função GetVersionEXE"},
        // Without the final separator the name is glued to the folder.
        Falha{"pasta sem barra", "{P}|{E}loja.exe", kNaoEncontrado + "{P}Version.InI"},
        Falha{"programa inexistente", "{E}|{E}nada.exe", kNaoEncontrado + "{E}nada.exe"},
        Falha{"sem recurso de versão", "{E}|{E}sem_versao.exe",
              "Arquivo sem informação de versão \r\n{E}sem_versao.exe"},
        Falha{"não é PE", "{E}|{E}Version.InI",
              "Arquivo sem informação de versão \r\n{E}Version.InI"}));

// Unlike the cases above, a VERS line missing its program field ends kurnex with exit code 1 and
// leaves no result file at all.
TEST(Vers, FaltaCampoTerminaComErro) {
  Kurnex k;
  WriteFile(k.dir / "instr.txt", "VERS|" + k.erp + "\r\n");
  RunResult r = k.Run({k.dir / "instr.txt"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_FALSE(fs::exists(k.dir / "instr.ret"));
}

struct CasoVie {
  std::string linha;
  const char* retorno;
};

void PrintTo(const CasoVie& c, std::ostream* os) {
  *os << c.linha;
}

class VieInstrucao : public ::testing::TestWithParam<CasoVie> {};

// Whether the answer is True or False, VIE writes nothing to stderr.
TEST_P(VieInstrucao, Resultado) {
  Kurnex k;
  RunResult r;
  EXPECT_EQ(k.Line(GetParam().linha, &r), GetParam().retorno);
  EXPECT_EQ(r.err, "");  // VIE shows nothing
}

// A changed digit or an empty field gives False, and so does the lowercase state "sp". ISENTO is
// True even with the state XX, and a fourth field is ignored.
INSTANTIATE_TEST_SUITE_P(Casos, VieInstrucao,
                         ::testing::Values(CasoVie{"VIE|110.042.490.114|SP", "True\r\n"},
                                           CasoVie{"vie|110.042.491.114|SP", "False\r\n"},
                                           CasoVie{"VIE||SP", "False\r\n"},
                                           CasoVie{"VIE|110042490114||", "False\r\n"},
                                           CasoVie{"VIE|110042490114|sp", "False\r\n"},
                                           CasoVie{"VIE|ISENTO|XX", "True\r\n"},
                                           CasoVie{"VIE|08.008.770.001-67|DF", "True\r\n"},
                                           CasoVie{"VIE|224/3658792|RS|sobra", "True\r\n"}));

// In direct mode the command-line arguments are the VIE fields, and the answer is S or N in
// FUNCOES.txt under KURNEX_TEMP_DIR. Kurnex exits 0 even for N or for missing fields, and it
// creates no instr.ret.
TEST(VieDireto, GravaSOuNNoArquivoDeResposta) {
  Kurnex k;
  RunResult r = k.Run({"VIE", "110.042.490.114", "SP"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(k.temp + "/FUNCOES.txt"), "S\r\n");
  r = k.Run({"vie", "110.042.490.115", "SP"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(k.temp + "/FUNCOES.txt"), "N\r\n");
  r = k.Run({"VIE"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(k.temp + "/FUNCOES.txt"), "N\r\n");
  EXPECT_FALSE(fs::exists(k.dir / "instr.ret"));
}

}  // namespace
}  // namespace kurno::testing
