/*
 * Checks the profile reader and writer. GetString and GetSection parse text held in memory.
 * SetString rewrites that text in place, changing only the affected line and keeping its line
 * endings and encoding (BOM, ANSI code page, UTF-16 LE). ReadString, WriteString and ReadSection
 * do the same on a file on disk and return Result or Status values that carry an error kind and a
 * message.
 */
#include "platform/ini.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"
#include "support/process.h"

namespace kurno::ini {
namespace {

// The fixture mixes CRLF lines, a comment, padded keys and values, single and double quotes, and a
// double quote that is never closed. A second [APP] follows [Dir]: since section names match in
// any case, the earlier [App] is the one read, and the later Versao_exe must never be returned.
const std::string kTexto =
    "; configuração\r\n"
    "[App]\r\n"
    "  Versao_exe =  1.0.0.1  \r\n"
    "Nome=\"  com aspas  \"\r\n"
    "Outro='x'\r\n"
    "Meia=\"sem fim\r\n"
    "\r\n"
    "[Dir]\r\n"
    "Pasta=C:\\ERP\\\r\n"
    "[APP]\r\n"
    "Versao_exe=segunda seção não conta\r\n";

// One lookup row: section and key as the caller spells them, and the expected value, which is
// "padrão" whenever the lookup finds nothing.
struct CasoLeitura {
  const char* secao;
  const char* chave;
  const char* esperado;
};

void PrintTo(const CasoLeitura& c, std::ostream* os) {
  *os << c.secao << " " << c.chave;
}

class LeituraTest : public ::testing::TestWithParam<CasoLeitura> {};

// "padrão" is the default GetString returns when either the section or the key is missing.
TEST_P(LeituraTest, ComoOLeitorDePerfisDoWindows) {
  const CasoLeitura& c = GetParam();
  EXPECT_EQ(GetString(kTexto, c.secao, c.chave, "padrão"), c.esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, LeituraTest,
    ::testing::Values(CasoLeitura{"APP", "versao_EXE", "1.0.0.1"},  // any case; blanks trimmed
                      CasoLeitura{"app", "Nome", "  com aspas  "},  // one pair of quotes goes
                      CasoLeitura{"App", "Outro", "x"},
                      CasoLeitura{"App", "Meia", "\"sem fim"},  // unmatched quote stays
                      CasoLeitura{"Dir", "Pasta", "C:\\ERP\\"},
                      CasoLeitura{"Dir", "Versao_exe", "padrão"},  // key of another section
                      CasoLeitura{"Nada", "Pasta", "padrão"},      // missing section
                      CasoLeitura{"App", "Falta", "padrão"}));     // missing key

// Only the first matching section is read, so "app" yields its four pairs and nothing from the
// later [APP]. They come in file order with the key spelled as the file writes it, trimmed, and
// the blank line adds no entry.
TEST(Ini, LeSecaoInteiraEmOrdem) {
  const auto s = GetSection(kTexto, "app");
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].first, "Versao_exe");
  EXPECT_EQ(s[0].second, "1.0.0.1");
  EXPECT_EQ(s[3].first, "Meia");
}

// One SetString row: nome labels the case in test output, antes is the input bytes, and depois is
// the exact bytes expected afterwards.
struct CasoEscrita {
  const char* nome;
  std::string antes;
  const char* secao;
  const char* chave;
  const char* valor;
  std::string depois;
};

void PrintTo(const CasoEscrita& c, std::ostream* os) {
  *os << c.nome;
}

class EscritaTest : public ::testing::TestWithParam<CasoEscrita> {};

// SetString edits the string it is given, so the result is compared byte for byte, including CR,
// LF and the BOM.
TEST_P(EscritaTest, MudaUmaLinhaEGuardaORestoByteAByte) {
  const CasoEscrita& c = GetParam();
  std::string bytes = c.antes;
  ASSERT_TRUE(SetString(bytes, c.secao, c.chave, c.valor));
  EXPECT_EQ(bytes, c.depois);
}

// An existing key keeps its spelling and the spacing before the value, but trailing blanks after
// the old value go. A new key goes after the section's last non-blank line. Without a BOM, "ç" is
// written as the single code-page byte 0xE7. The UTF-16 strings are given explicit lengths of 12
// and 22 bytes because they contain NUL bytes.
INSTANTIATE_TEST_SUITE_P(
    Tabela, EscritaTest,
    ::testing::Values(
        CasoEscrita{"troca o valor, mantém a grafia da chave e o resto",
                    "; c\r\n[APP]\r\n  VERSAO_EXE =  1.0  \r\nX=1\r\n[B]\r\nVersao_exe=9\r\n",
                    "app", "Versao_exe", "2.10.0.157",
                    "; c\r\n[APP]\r\n  VERSAO_EXE =  2.10.0.157\r\nX=1\r\n[B]\r\nVersao_exe=9\r\n"},
        CasoEscrita{"chave nova depois da última linha da seção, antes das linhas em branco",
                    "[APP]\r\nX=1\r\n\r\n\r\n[B]\r\nY=2\r\n", "APP", "Versao_exe", "1.2.3.4",
                    "[APP]\r\nX=1\r\nVersao_exe=1.2.3.4\r\n\r\n\r\n[B]\r\nY=2\r\n"},
        CasoEscrita{"seção vazia no fim sem quebra de linha", "[B]\r\nY=2\r\n[APP]", "APP", "V",
                    "1", "[B]\r\nY=2\r\n[APP]\r\nV=1"},
        CasoEscrita{"seção nova no fim", "[B]\r\nY=2", "APP", "Versao_exe", "1.2",
                    "[B]\r\nY=2\r\n[APP]\r\nVersao_exe=1.2\r\n"},
        CasoEscrita{"arquivo vazio", "", "APP", "Versao_exe", "1.2", "[APP]\r\nVersao_exe=1.2\r\n"},
        CasoEscrita{"arquivo com LF só", "[APP]\nX=1\n", "APP", "V", "2", "[APP]\nX=1\nV=2\n"},
        CasoEscrita{"valor vazio", "[APP]\r\nV=\r\n", "APP", "V", "3", "[APP]\r\nV=3\r\n"},
        CasoEscrita{"UTF-8 com BOM", "\xEF\xBB\xBF[APP]\r\nV=1\r\n", "APP", "V", "ç",
                    "\xEF\xBB\xBF[APP]\r\nV=ç\r\n"},
        CasoEscrita{"ANSI: o valor vai na página de código", "[APP]\r\nV=1\r\n", "APP", "V", "ç",
                    "[APP]\r\nV=\xE7\r\n"},
        CasoEscrita{"UTF-16 LE", std::string("\xFF\xFE[\0A\0]\0\r\0\n\0", 12), "A", "K", "v",
                    std::string("\xFF\xFE[\0A\0]\0\r\0\n\0K\0=\0v\0\r\0\n\0", 22)}));

// Names or values with line breaks, a key with "=", a section with "]" and a blank key are all
// refused with kInvalidInput, and the text is left unchanged.
TEST(Ini, RecusaQuebrasDeLinhaEChavesComIgual) {
  struct Caso {
    const char* secao;
    const char* chave;
    const char* valor;
    const char* mensagem;
  } casos[] = {
      {"APP", "V", "1\r\n[X]", "A profile name or value cannot hold a line break."},
      {"APP", "V\n", "1", "A profile name or value cannot hold a line break."},
      {"APP", "V=X", "1", "The key name \"V=X\" is invalid."},
      {"A]P", "V", "1", "The section name \"A]P\" is invalid."},
      {"APP", " ", "1", "The key name \" \" is invalid."},
  };
  // Each case starts from the same fresh bytes, so a failed write that still changed the text
  // shows up in the final comparison.
  for (const Caso& c : casos) {
    std::string bytes = "[APP]\r\nV=1\r\n";
    const Status s = SetString(bytes, c.secao, c.chave, c.valor);
    ASSERT_FALSE(s) << c.chave;
    EXPECT_EQ(s.error().kind, ErrorKind::kInvalidInput);
    EXPECT_EQ(s.error().message, c.mensagem);
    EXPECT_EQ(bytes, "[APP]\r\nV=1\r\n");
  }
}

// Fixing the ANSI code page to 1252 makes the written "São Paulo" check come out as byte 0xE3, and
// reading it back gives UTF-8 again. A missing file reads as the default or as an empty section,
// and the mixed-case file name is used exactly as given.
TEST(Ini, ArquivoEmDisco) {
  codepage::OverrideAnsi(1252);
  testing::TempDir d;
  const std::string path = d / "Version.InI";
  EXPECT_EQ(ReadString(path, "APP", "Versao_exe", "nenhuma").value(), "nenhuma");
  ASSERT_TRUE(WriteString(path, "APP", "Versao_exe", "1.0"));
  EXPECT_EQ(testing::ReadFile(path), "[APP]\r\nVersao_exe=1.0\r\n");
  ASSERT_TRUE(WriteString(path, "App", "Pasta", "São Paulo"));
  EXPECT_EQ(testing::ReadFile(path), "[APP]\r\nVersao_exe=1.0\r\nPasta=S\xE3o Paulo\r\n");
  EXPECT_EQ(ReadString(path, "app", "pasta", "").value(), "São Paulo");
  EXPECT_EQ(ReadString(path, "app", "falta", "padrão").value(), "padrão");
  EXPECT_EQ(ReadSection(path, "APP")->size(), 2u);
  EXPECT_EQ(ReadSection(d / "falta.ini", "APP")->size(), 0u);
  codepage::OverrideAnsi(0);
}

// A profile that is there but cannot be read is an error, never its defaults;
// one that cannot be written says why.
TEST(Ini, ArquivoQueNaoSeLeNemSeGravaEErro) {
  // Passing the directory itself as the profile path makes reading fail rather than return the
  // default, and writing fails with the same message. A file inside a folder that does not exist
  // fails with kNotFound. Only the start of each message is compared, since the rest is the
  // system's text.
  testing::TempDir d;
  const std::string pasta = d / "";
  const Result<std::string> lido = ReadString(pasta, "APP", "V", "x");
  ASSERT_FALSE(lido);
  const std::string inicio = "Cannot open file \"" + pasta + "\". ";
  EXPECT_EQ(lido.error().message.substr(0, inicio.size()), inicio);
  EXPECT_FALSE(ReadSection(pasta, "APP"));
  const Status gravado = WriteString(pasta, "APP", "V", "1");
  ASSERT_FALSE(gravado);
  EXPECT_EQ(gravado.error().message, lido.error().message);
  const Status semPasta = WriteString(d / "nao/existe.ini", "APP", "V", "1");
  ASSERT_FALSE(semPasta);
  EXPECT_EQ(semPasta.error().kind, ErrorKind::kNotFound);
  const std::string criar = "Cannot create file \"" + (d / "nao/existe.ini") + "\". ";
  EXPECT_EQ(semPasta.error().message.substr(0, criar.size()), criar);
}

}  // namespace
}  // namespace kurno::ini
