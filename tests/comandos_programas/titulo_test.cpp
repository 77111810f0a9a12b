/*
 * Checks that TitlesMatch ignores letter case in Latin, Greek and Cyrillic text but not accents,
 * trailing spaces or differing invalid bytes.
 */
#include <gtest/gtest.h>

#include "platform/windows.h"

namespace kurno::windows {
namespace {

TEST(Titulo, ComparedWithoutLetterCase) {
  struct Caso {
    const char* a;
    const char* b;
    bool casa;
  } casos[] = {
      {"Bloco de Notas", "BLOCO DE NOTAS", true},
      {"Relatório de Vendas", "RELATÓRIO DE VENDAS", true},
      {"Ação fiscal ÇÃO", "AÇÃO FISCAL ção", true},
      {"Łódź", "ŁÓDŹ", true},
      {"Ελλάδα", "ΕΛΛΆΔΑ", true},
      {"Москва", "МОСКВА", true},
      {"ÿ", "Ÿ", true},
      {"Relatorio", "Relatório", false},  // an accent is no letter case
      {"Nota", "Nota ", false},
      {"", "", true},
      {"a\xff", "A\xff", true},  // an invalid byte matches itself
      {"a\xff", "a\xfe", false},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(TitlesMatch(c.a, c.b), c.casa) << c.a << " | " << c.b;
    // The swapped call checks that the match is symmetric, whichever side holds the capitals.
    EXPECT_EQ(TitlesMatch(c.b, c.a), c.casa) << c.b << " | " << c.a;
  }
}

}  // namespace
}  // namespace kurno::windows
