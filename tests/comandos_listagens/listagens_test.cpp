// DIR, DIRF and DIRD through their instruction lines and in direct mode:
// the listing files compared byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "listagem_fixture.h"
#include "platform/textfile.h"

namespace kurno::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::time_t kDez = 1772704800;     // 2026-03-05 10:00:00 UTC
constexpr const char* kBr = "        \r\n";  // 8 blanks and the break after each DIR/DIRF name

// DIR lists only entries whose name has no dot, folders and files alike: "leia.txt" and ".oculto"
// are left out.
TEST_F(Listagem, DirListsTheNamesWithoutADotInCapitals) {
  Pasta("NOTAS");
  Pasta("backup");
  Arquivo("leia.txt");
  Arquivo("LEIAME");
  Arquivo(".oculto");  // hidden, but with a dot
  EXPECT_EQ(k.Instrucoes("DIR|{D}"), 0);
  EXPECT_EQ(k.Retorno(), "True\r\n");
  // Names are upper-cased and sorted as one list, so the folder BACKUP precedes the file LEIAME,
  // which precedes the folder NOTAS.
  EXPECT_EQ(Lista(), std::string("BACKUP") + kBr + "LEIAME" + kBr + "NOTAS" + kBr);
  EXPECT_TRUE(k.ui.shown.empty());
}

TEST_F(Listagem, DirfListsEachMatchOnceInTheUsersOrder) {
  // Every .txt name matches both masks, yet each appears once; c.ret and d.doc match neither.
  for (const char* n : {"b.txt", "A.TXT", "ação.txt", "acordo.TXT", "Éden.txt", "c.ret", "d.doc"}) {
    Arquivo(n);
  }
  // The expected order treats the accented letters as their plain ones: AÇÃO.TXT sorts before
  // ACORDO.TXT, and ÉDEN.TXT after B.TXT.
  EXPECT_EQ(k.Instrucoes("DIRF|{D}|*.txt/*.TXT"), 0);
  EXPECT_EQ(k.Retorno(), "True\r\n");
  // In the code page: the accented letters are as found, only a-z change.
  EXPECT_EQ(Lista(), std::string("A.TXT") + kBr + "A\xE7\xE3O.TXT" + kBr + "ACORDO.TXT" + kBr +
                         "B.TXT" + kBr +
                         "\xC9"
                         "DEN.TXT" +
                         kBr);
}

// "*.*" also matches "." and "..", which sort first, and LEIAME despite having no dot.
TEST_F(Listagem, DirfWithStarDotStarListsTheFolderEntriesToo) {
  Arquivo("x.txt");
  Arquivo("LEIAME");
  EXPECT_EQ(k.Instrucoes("DIRF|{D}|*.*"), 0);
  EXPECT_EQ(Lista(), std::string(".") + kBr + ".." + kBr + "LEIAME" + kBr + "X.TXT" + kBr);
}

TEST_F(Listagem, DirfLikeOnlyBlanksWritesNothingButLeavesAFile) {
  // Masks of only blanks split into no masks at all, so nothing is listed and the result is still
  // True.
  EXPECT_EQ(k.Instrucoes("DIRF|{D}|   "), 0);
  EXPECT_EQ(k.Retorno(), "True\r\n");
  EXPECT_EQ(Lista(), "");  // the last step guarantees a file
  // When a listing already exists, the blank-mask run leaves it untouched instead of emptying it.
  WriteFile(k.Caminho("lista.txt"), "antiga\r\n");
  EXPECT_EQ(k.Instrucoes("DIRF|{D}|   "), 0);
  EXPECT_EQ(Lista(), "antiga\r\n");
}

TEST_F(Listagem, DirdByDateNewestFirst) {
  // The stamps are kDez, two hours later and one hour later; "D" sorts newest first, giving meio
  // at 12:00:00, onze at 11:00:00 and dez at 10:00:00. DIRD keeps each name's own letter case.
  Arquivo("dez.txt", kDez);
  Arquivo("meio.txt", kDez + 7200);
  Arquivo("onze.txt", kDez + 3600);
  EXPECT_EQ(k.Instrucoes("DIRD|{D}|*.txt|D"), 0);
  EXPECT_EQ(k.Retorno(), "True\r\n");
  EXPECT_EQ(Lista(),
            "001 05/03/2026 12:00:00 meio.txt\r\n"
            "002 05/03/2026 11:00:00 onze.txt\r\n"
            "003 05/03/2026 10:00:00 dez.txt\r\n");
}

TEST_F(Listagem, DirdByNameForAnyOtherOrder) {
  Arquivo("b.txt", kDez + 1);  // odd seconds are cut to even
  // kDez + 61 has an odd second and is listed as 10:01:00.
  Arquivo("A.txt", kDez + 61);
  Arquivo("c.txt", kDez);
  const std::string esperado =
      "001 05/03/2026 10:01:00 A.txt\r\n"
      "002 05/03/2026 10:00:00 b.txt\r\n"
      "003 05/03/2026 10:00:00 c.txt\r\n";
  // Any order but "D" sorts by name, even a lowercase "d"; A.txt before b.txt shows that this name
  // sort ignores case.
  for (const char* ordem : {"N", "d", "x"}) {
    EXPECT_EQ(k.Instrucoes(std::string("DIRD|{D}|*.txt|") + ordem), 0);
    EXPECT_EQ(Lista(), esperado) << ordem;
  }
}

TEST_F(Listagem, DirdListsAnEntryOncePerMaskThatFindsIt) {
  Arquivo("a.txt", kDez);
  // Unlike DIRF, DIRD lists a.txt once for each of the two masks that find it.
  EXPECT_EQ(k.Instrucoes("DIRD|{D}|*.txt/a.*|N"), 0);
  EXPECT_EQ(Lista(),
            "001 05/03/2026 10:00:00 a.txt\r\n"
            "002 05/03/2026 10:00:00 a.txt\r\n");
}

// Numbers are zero-padded to three digits but grow to four past 999 instead of wrapping.
TEST_F(Listagem, DirdNumbersPast999AndCutsLongNames) {
  for (int i = 1; i <= 1001; ++i) {
    char nome[32];
    std::snprintf(nome, sizeof nome, "f%04d.xml", i);
    Arquivo(nome, kDez);
  }
  // This name is 230 n's plus ".log", 234 characters in all; its line keeps only the first 200, so
  // the extension is gone.
  const std::string longo(230, 'n');
  Arquivo(longo + ".log", kDez);
  EXPECT_EQ(k.Instrucoes("DIRD|{D}|*.xml/*.log|N"), 0);
  const auto linhas = textfile::SplitLines(*Lista());
  ASSERT_EQ(linhas.size(), 1002u);
  EXPECT_EQ(linhas[0], "001 05/03/2026 10:00:00 f0001.xml");
  EXPECT_EQ(linhas[998], "999 05/03/2026 10:00:00 f0999.xml");
  EXPECT_EQ(linhas[999], "1000 05/03/2026 10:00:00 f1000.xml");
  EXPECT_EQ(linhas[1000], "1001 05/03/2026 10:00:00 f1001.xml");
  EXPECT_EQ(linhas[1001], "1002 05/03/2026 10:00:00 " + std::string(200, 'n'));
}

TEST_F(Listagem, DirdFailsOnAnEntryWithoutAValidStamp) {
  Arquivo("a.txt");
  WriteFile(k.Caminho("lista.txt"), "antiga\r\n");
  EXPECT_EQ(k.Instrucoes("DIRD|{D}|*.*|D"), 0);  // "." is a folder: no stamp
  EXPECT_EQ(k.Retorno(), "False\r\n");
  // The existing listing is removed before the stamps are read, so a failure leaves none at all.
  EXPECT_EQ(Lista(), "");  // the old listing was removed, nothing replaced it
  ASSERT_EQ(k.ui.shown.size(), 1u);
  // In instruction mode DIRD's error is a "plain" box whose text names the offending entry ".".
  EXPECT_EQ(k.ui.shown[0].kind, "plain");
  EXPECT_NE(k.ui.shown[0].text.find("\".\""), std::string::npos) << k.ui.shown[0].text;

  // A file dated before 1980 has none either.
  fs::remove(k.Caminho("lista.txt"));
  // The box list is cleared so the second failure's box can be counted on its own.
  k.ui.shown.clear();
  Arquivo("velho.txt", 315000000);  // 1979-12-25
  EXPECT_EQ(k.Instrucoes("DIRD|{D}|*.txt|D"), 0);
  EXPECT_EQ(k.Retorno(), "False\r\n");
  EXPECT_EQ(Lista(), "");
  ASSERT_EQ(k.ui.shown.size(), 1u);
  EXPECT_NE(k.ui.shown[0].text.find("velho.txt"), std::string::npos);
}

// In direct mode the stamp error is not turned into a box; it escapes, the run exits with 1, and
// the old listing survives.
TEST_F(Listagem, DirdInDirectModeLetsTheErrorEndTheRunAfterTheLastStep) {
  Arquivo("a.txt");
  WriteFile(k.Caminho("lista.txt"), "antiga\r\n");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(k.Direto({"DIRD", "{D}", "*.*", "D"}), 1);
  const std::string erro = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(erro.find("EConvertError"), std::string::npos) << erro;
  EXPECT_EQ(Lista(), "antiga\r\n");  // direct mode keeps the old listing
  EXPECT_TRUE(k.ui.shown.empty());
}

TEST_F(Listagem, DirdWhoseOriginIsMissingKeepsTheOldListing) {
  // A missing origin makes DIRD fail with an empty "plain" box while the old listing stays, unlike
  // DIR and DIRF in the next test.
  EscreveDirIni("nada/");
  WriteFile(k.Caminho("lista.txt"), "antiga\r\n");
  EXPECT_EQ(k.Instrucoes("DIRD|{D}|*.txt|D"), 0);
  EXPECT_EQ(k.Retorno(), "False\r\n");
  EXPECT_EQ(Lista(), "antiga\r\n");
  ASSERT_EQ(k.ui.shown.size(), 1u);
  EXPECT_EQ(k.ui.shown[0].kind, "plain");
  EXPECT_EQ(k.ui.shown[0].text, "");
}

TEST_F(Listagem, AMissingOriginFailsSilentlyAndLeavesAnEmptyListing) {
  // An empty origin makes EscreveDirIni leave Path_Origem out entirely.
  for (const std::string origem : {"nada/", ""}) {  // an absent key names no folder
    EscreveDirIni(origem);
    for (const char* linha : {"DIR|{D}", "DIRF|{D}|*.*"}) {
      // The listing is removed before each line, so an empty Lista() afterwards proves the command
      // created the file.
      fs::remove(k.Caminho("lista.txt"));
      EXPECT_EQ(k.Instrucoes(linha), 0);
      EXPECT_EQ(k.Retorno(), "False\r\n") << linha;
      EXPECT_EQ(Lista(), "") << linha;
    }
  }
  EXPECT_TRUE(k.ui.shown.empty());
}

// A missing-argument case: the instruction line, the kind of box it must show, and that box's text
// with {D} still unexpanded.
struct CasoFalta {
  std::string linha;
  std::string tipo;
  std::string texto;
};
// Each case is named in the test output by its instruction line.
void PrintTo(const CasoFalta& c, std::ostream* os) {
  *os << c.linha;
}

class FaltaArgumento : public Listagem, public ::testing::WithParamInterface<CasoFalta> {};

TEST_P(FaltaArgumento, ShowsItsTextAndWritesNothing) {
  // Without Dir.InI in the temporary folder, every INI lookup fails; the empty erp/Dir.InI is only
  // reached if "{D}erp" were joined with a separator.
  fs::remove(k.Caminho("Dir.InI"));
  WriteFile(k.Caminho("erp/Dir.InI"), "");
  EXPECT_EQ(k.Instrucoes(GetParam().linha), 0);
  EXPECT_EQ(k.Retorno(), "False\r\n");
  ASSERT_EQ(k.ui.shown.size(), 1u);
  EXPECT_EQ(k.ui.shown[0].kind, GetParam().tipo);
  EXPECT_EQ(k.ui.shown[0].text, k.Expande(GetParam().texto));
  // None of these cases creates a listing file.
  EXPECT_FALSE(Lista());
}

// Every box text for a bad argument begins with this title, ended by a lone CR.
const char kExec[] = "Erro no programa \"Executa_Programa\"\r";

// DIRD's boxes are "plain" while DIR's, DIRF's and DELF's are "error"; DIR reports a missing INI
// file where DIRF and DIRD report differing folders.
INSTANTIATE_TEST_SUITE_P(
    Casos, FaltaArgumento,
    ::testing::Values(
        CasoFalta{"DIR||", "error",
                  std::string(kExec) + "Falta paramentro na função Lista_Diretorio"},
        CasoFalta{
            "DIR|{D}", "error",
            "Não foi possível executar o programa\r\nArquivo não encontradoErro\r\n{D}Dir.InI"},
        // Plain concatenation: a folder without its separator.
        CasoFalta{"DIR|{D}erp", "error",
                  "Não foi possível executar o programa\r\nArquivo não encontradoErro\r\n"
                  "{D}erpDir.InI"},
        CasoFalta{"DIRF||*.*", "error", std::string(kExec) + "Falta diretório do Arquivo INI"},
        CasoFalta{"DIRF|{D}||", "error", std::string(kExec) + "Falta Extensão dos arquivos"},
        CasoFalta{"DIRF|{D}|*.*", "error",
                  std::string(kExec) + "Diretorios diferentes entre o Delphi e o Paradox"},
        CasoFalta{"DIRD||*.*|D", "plain", std::string(kExec) + "Falta diretório do Arquivo INI"},
        CasoFalta{"DIRD|{D}||D", "plain", std::string(kExec) + "Falta Extensão dos arquivos"},
        CasoFalta{"DIRD|{D}|*.*||", "plain", std::string(kExec) + "Falta tipo de ordenação"},
        CasoFalta{"DIRD|{D}|*.*|D", "plain",
                  std::string(kExec) + "Diretorios diferentes entre o Delphi e o Paradox"},
        CasoFalta{"DELF||*.*", "error", std::string(kExec) + "Falta diretório!"},
        CasoFalta{"DELF|{D}||", "error", std::string(kExec) + "Falta Extensão dos arquivos"}));

TEST_F(Listagem, DirectModeShowsErrorBoxesAndListsTheSame) {
  // In direct mode a missing order shows an "error" box, whereas the same case from an instruction
  // line shows a "plain" one.
  EXPECT_EQ(k.Direto({"DIRD", "{D}", "*.txt", ""}), 0);
  ASSERT_EQ(k.ui.shown.size(), 1u);
  EXPECT_EQ(k.ui.shown[0].kind, "error");
  EXPECT_EQ(k.ui.shown[0].text, std::string(kExec) + "Falta tipo de ordenação");

  Arquivo("b.txt", kDez);
  Arquivo("a.txt", kDez + 2);
  // Direct mode accepts the command name in lowercase.
  EXPECT_EQ(k.Direto({"dirf", "{D}", "*.txt"}), 0);
  EXPECT_EQ(Lista(), std::string("A.TXT") + kBr + "B.TXT" + kBr);
  EXPECT_EQ(k.Direto({"DIRD", "{D}", "*.txt", "D"}), 0);
  EXPECT_EQ(Lista(), "001 05/03/2026 10:00:02 a.txt\r\n002 05/03/2026 10:00:00 b.txt\r\n");
  // Only .txt files are present and DIR lists names without a dot, so the listing comes out empty.
  EXPECT_EQ(k.Direto({"DIR", "{D}"}), 0);
  EXPECT_EQ(Lista(), "");
  // Direct mode writes no result file.
  EXPECT_FALSE(k.Retorno());
}

TEST_F(Listagem, DirIniIsFoundInAnyLetterCase) {
  fs::remove(k.Caminho("Dir.InI"));
  // The INI is written under a different letter case and must still be found.
  EscreveDirIni("orig/", "DIR.INI");
  Arquivo("LEIAME");
  EXPECT_EQ(k.Instrucoes("DIR|{D}"), 0);
  EXPECT_EQ(k.Retorno(), "True\r\n");
  EXPECT_EQ(Lista(), std::string("LEIAME") + kBr);
}

// A malformed INI case: a name for the test output and the file's whole content.
struct CasoIniRuim {
  std::string nome;
  std::string texto;
};
void PrintTo(const CasoIniRuim& c, std::ostream* os) {
  *os << c.nome;
}

class DirIniRuim : public Listagem, public ::testing::WithParamInterface<CasoIniRuim> {};

// Without a destination the listing cannot be written: the error ends the
// run, and no file appears anywhere.
TEST_P(DirIniRuim, WithoutADestinationTheRunEndsWithAnError) {
  // Each INI lacks a usable Path_Destino: binary bytes, keys outside any section, empty sections,
  // or a key with no "=".
  WriteFile(k.Caminho("Dir.InI"), GetParam().texto);
  Arquivo("LEIAME");
  // DIRD uses the mask LEIAME so its only match has a valid stamp, leaving the missing destination
  // as the only fault.
  for (const char* linha : {"DIR|{D}", "DIRF|{D}|*.*", "DIRD|{D}|LEIAME|D"}) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(k.Instrucoes(linha), 1) << linha;
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("EFCreateError"), std::string::npos);
    EXPECT_FALSE(Lista());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, DirIniRuim,
    ::testing::Values(CasoIniRuim{"binary", std::string("\x00\xff\xfe[\x01\x02=\x03\n\x80", 10)},
                      CasoIniRuim{"no_sections", "Path_Origem=/tmp\r\nPath_Destino=/tmp/x\r\n"},
                      CasoIniRuim{"no_destination", "[EXECDIR]\r\n[EXECDIRF]\r\n[EXECDIRD]\r\n"},
                      CasoIniRuim{"long_lines", "[EXECDIR]\r\nPath_Destino" +
                                                    std::string(100000, 'x') + "\r\n"}));

// The first Path_Destino wins over the second, and the first section wins over "[execdirf]", which
// matches it regardless of case; the "/" origin in the second section is never used.
TEST_F(Listagem, DuplicateSectionsAndKeysTakeTheFirst) {
  WriteFile(k.Caminho("Dir.InI"), "[EXECDIRF]\r\nPath_Origem=" + k.Caminho("orig") +
                                      "\r\nPath_Destino=" + k.Caminho("lista.txt") +
                                      "\r\nPath_Destino=" + k.Caminho("outra.txt") +
                                      "\r\n[execdirf]\r\nPath_Origem=/\r\n");
  Arquivo("a.txt");
  EXPECT_EQ(k.Instrucoes("DIRF|{D}|*.txt"), 0);
  EXPECT_EQ(Lista(), std::string("A.TXT") + kBr);
  // The second destination is never written.
  EXPECT_FALSE(fs::exists(k.Caminho("outra.txt")));
}

}  // namespace
}  // namespace kurno::testing
