// The order between names that differ only by a hyphen or an apostrophe:
// the one that has it comes first. Under wine the system's sort keys put it
// last ("coop" before "co-op"); not run on Windows until that is settled on
// Windows itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/collation.h"
#include "runner/comandos/listagens_linhas.h"

namespace kurno::collation {
namespace {

std::string Chave(SortKeys& k, const std::string& texto) {
  std::string chave;
  k.Append(texto, chave);
  return chave;
}

constexpr auto kSem = LetterCase::kIgnored;

TEST(Hifen, TheNameWithTheMarkComesFirst) {
  auto keys = OpenNameOrder(kSem);
  ASSERT_TRUE(keys) << keys.error().message;
  EXPECT_LT(Chave(**keys, "co-op"), Chave(**keys, "coop"));
  EXPECT_LT(Chave(**keys, "d'avila"), Chave(**keys, "davila"));
}

TEST(Hifen, OrderOfManyNamesIsTheOrderOfTheirPairs) {
  const std::vector<std::string> nomes = {"cooperar", "Éden", "acordo", "co-op", "ação",
                                          "ebano",    "coop", "1a",     "_x"};
  const auto ordem = comandos::listagem::OrdemDosNomes(nomes, kSem);
  std::vector<std::string> ordenados;
  for (size_t i : ordem) ordenados.push_back(nomes[i]);
  EXPECT_EQ(ordenados, (std::vector<std::string>{"_x", "1a", "ação", "acordo", "co-op", "coop",
                                                 "cooperar", "ebano", "Éden"}));
}

}  // namespace
}  // namespace kurno::collation
