/*
 * Checks the command vocabulary. Each routine kind has a table row that names it, and the row's
 * word maps back to that kind through IdentificaRotina. Words match whole, with ASCII-only case
 * folding. EscolheModoDireto chooses direct mode from the argument, and SeparaCampos splits an
 * instruction line at "|".
 */
#include <gtest/gtest.h>

#include "runner/kurnex.h"
#include "runner/comandos.h"
#include "runner/rotina.h"

namespace kurno {
namespace {

using enum TTipoRotina;

TEST(Vocabulario, RowsFollowTheKindsInOrder) {
  // Starts at 1. trNulo is checked on its own and has no row.
  for (size_t i = 1; i < kTiposRotina; ++i) {
    const auto tipo = static_cast<TTipoRotina>(i);
    ASSERT_NE(ComandoDe(tipo), nullptr);
    EXPECT_EQ(ComandoDe(tipo)->tipo, tipo);
    EXPECT_EQ(IdentificaRotina(ComandoDe(tipo)->palavra), tipo);
  }
  EXPECT_EQ(ComandoDe(trNulo), nullptr);
  // Pins the numbers of two kinds, so a reordered enum fails here.
  EXPECT_EQ(static_cast<int>(trEDOCC), 30);
  EXPECT_EQ(static_cast<int>(trValida_IE), 12);
}

TEST(Vocabulario, IdentificaRotina) {
  struct Case {
    std::string texto;
    TTipoRotina tipo;
  } cases[] = {
      {"exe", trPrograma},  {"Exe", trPrograma},   {"EXE", trPrograma}, {" EXE", trNulo},
      {"EXE ", trNulo},     {"EXE1", trNulo},      {"fexnfe", trFExistEDOC},
      {"Close", trFecha},   {"", trNulo},          {"EX", trNulo},      {"DIRDX", trNulo},
      {"vié", trNulo},      {"V\xC3\x8D" "E", trNulo},  // accented letters are not upper-cased into words
      {std::string("FEX\0", 4), trNulo},
  };
  // No trimming is done, a trailing NUL is part of the word, and only ASCII letters fold to upper
  // case.
  for (const auto& c : cases) EXPECT_EQ(IdentificaRotina(c.texto), c.tipo) << c.texto;
}

TEST(Vocabulario, ModeRuleUsesTheFirstFourCharactersOfTheTrimmedArgument) {
  struct Case {
    std::string arg;
    bool direto;
  } cases[] = {
      {"EXE", true},          {"  fex  ", true},        {"EXEMPLO.TXT", true},
      {"DIRF01.TXT", true},   {"EXE1", false},          {"COP.TXT", false},
      {"CLOSE", false},       {"STATM", false},         {"FEXNFE", false},
      {"TESTE", false},       {"/erp/instr.txt", false}, {"C:\\ERP\\x.txt", false},
      {"DIRX", false},        {"", false},              {"\tVIE\r", true},
      {"VIÉS", false},
  };
  // Tab, CR and spaces are trimmed before the first four characters are taken. Longer words such
  // as STATM and FEXNFE give false, as do paths and the empty string.
  for (const auto& c : cases) EXPECT_EQ(EscolheModoDireto(c.arg), c.direto) << c.arg;
}

TEST(Vocabulario, SeparaCampos) {
  using V = std::vector<std::string>;
  struct Case {
    std::string linha;
    V campos;
  } cases[] = {
      {"", {}},
      {"FEX", {"FEX"}},
      {"EXE|a|", {"EXE", "a"}},
      {"EXE|a||", {"EXE", "a", ""}},
      {"COP||x", {"COP", "", "x"}},
      {"|", {""}},
      {"||", {"", ""}},
      {" FEX | x ", {" FEX ", " x "}},
  };
  // One trailing "|" is dropped, so "EXE|a|" gives two fields, but further empty fields stay.
  // Spaces are kept, and a single "|" gives one empty field.
  for (const auto& c : cases) EXPECT_EQ(SeparaCampos(c.linha), c.campos) << c.linha;
}

}  // namespace
}  // namespace kurno
