// The masks argument split into masks, and each mask matched against names
// with the folder search's wildcard rules.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/mask_list.h"
#include "platform/name_mask.h"

namespace kurno::masks {
namespace {

struct CasoDivisao {
  std::string texto;
  std::vector<std::string> mascaras;
};
void PrintTo(const CasoDivisao& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.texto);
}

class Divisao : public ::testing::TestWithParam<CasoDivisao> {};

TEST_P(Divisao, GivesTheMasksInOrder) {
  EXPECT_EQ(SplitMasks(GetParam().texto), GetParam().mascaras);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Divisao,
    ::testing::Values(CasoDivisao{"*.txt/*.ret", {"*.txt", "*.ret"}}, CasoDivisao{"", {}},
                      CasoDivisao{"   ", {}},               // only blanks: no mask at all
                      CasoDivisao{"a//b", {"a", "", "b"}},  // two in a row: an empty mask
                      CasoDivisao{"a/", {"a", ""}}, CasoDivisao{"/a", {"", "a"}},
                      CasoDivisao{"/", {"", ""}}, CasoDivisao{"a /", {"a", ""}},
                      CasoDivisao{" a / b ", {"a", "b"}},  // blanks around masks go
                      CasoDivisao{"a b", {"a", "b"}},      // a blank separates
                      CasoDivisao{"a\tb\x01"
                                  "c",
                                  {"a", "b", "c"}},            // so do control characters
                      CasoDivisao{"\"a b\"/c", {"a b", "c"}},  // unless quoted
                      CasoDivisao{"\"x\" /y", {"x", "y"}},
                      CasoDivisao{"\"a\"\"b\"", {"a\"b"}},  // a doubled quote is one quote
                      CasoDivisao{"\"a b/c", {"a b/c"}},    // an unclosed quote runs to the end
                      CasoDivisao{"\"", {""}}, CasoDivisao{"\"\"", {""}},
                      CasoDivisao{"a\"b", {"a\"b"}},  // a quote inside a mask is kept
                      CasoDivisao{"\"a\"b/c", {"a", "b", "c"}},
                      CasoDivisao{std::string("a/b\0/c", 6), {"a", "b"}},  // the text ends at a NUL
                      CasoDivisao{"NF*.xml", {"NF*.xml"}},
                      CasoDivisao{"ação.txt/É*", {"ação.txt", "É*"}}));

struct CasoMascara {
  std::string mascara;
  std::string nome;
  bool casa;
};
void PrintTo(const CasoMascara& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.mascara) << " ~ " << ::testing::PrintToString(c.nome);
}

class Mascara : public ::testing::TestWithParam<CasoMascara> {};

TEST_P(Mascara, MatchesAsTheFolderSearchDoes) {
  EXPECT_EQ(NameMask(GetParam().mascara).Matches(GetParam().nome), GetParam().casa);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Mascara,
    ::testing::Values(
        // "*.*" is every name: without a dot, with several, "." and "..".
        CasoMascara{"*.*", "LEIAME", true}, CasoMascara{"*.*", "a.b.c", true},
        CasoMascara{"*.*", ".", true}, CasoMascara{"*.*", "..", true},
        CasoMascara{"*.*", ".oculto", true}, CasoMascara{"*", "..", true},
        CasoMascara{"*", "qualquer coisa", true}, CasoMascara{"*.txt", "a.txt", true},
        CasoMascara{"*.txt", "A.TXT", true}, CasoMascara{"*.txt", "a.txt.bak", false},
        CasoMascara{"*.txt", "atxt", false}, CasoMascara{"*.txt", "x.txtx", false},
        CasoMascara{"NF*.xml", "nf000001.XML", true}, CasoMascara{"NF*.xml", "NF1.xmlx", false},
        CasoMascara{"NF*.xml", "xNF1.xml", false},
        // "?" is one character, or none at a dot or at the end.
        CasoMascara{"?.txt", "a.txt", true}, CasoMascara{"?.txt", "ab.txt", false},
        CasoMascara{"?.txt", ".txt", true}, CasoMascara{"a?", "a", true},
        CasoMascara{"a?", "ab", true}, CasoMascara{"a?", "abc", false},
        CasoMascara{"a??.x", "ab.x", true},
        // "*." is the names without an extension.
        CasoMascara{"*.", "LEIAME", true}, CasoMascara{"*.", "leia.txt", false},
        // A plain star crosses dots.
        CasoMascara{"a*b", "a.x.b", true}, CasoMascara{"a*b", "ab", true},
        CasoMascara{"a*b", "abc", false},
        // Letter case is ignored, accented letters too.
        CasoMascara{"ação.txt", "AÇÃO.TXT", true}, CasoMascara{"é*", "Éden", true},
        CasoMascara{"ÿ*", "Ÿx", true}, CasoMascara{"ł*", "Łódź", true},
        CasoMascara{"acao.txt", "ação.txt", false},  // an accent is no case
        CasoMascara{"exato", "exato", true}, CasoMascara{"exato", "exatos", false},
        // An empty mask matches nothing.
        CasoMascara{"", "", false}, CasoMascara{"", "a", false},
        // A byte that is no UTF-8 is one character of its own.
        CasoMascara{"?", "\xff", true}, CasoMascara{"*.xml", "\xff\xfe.xml", true},
        CasoMascara{"\xff", "\xfe", false}, CasoMascara{"?", "\xef\xbf\xbd", true}));

TEST(FoldCase, CapitalsOfTheCodePagesLetters) {
  const std::pair<char32_t, char32_t> pares[] = {
      {U'a', U'A'}, {U'z', U'Z'}, {U'ç', U'Ç'}, {U'ã', U'Ã'}, {U'é', U'É'},
      {U'ÿ', U'Ÿ'}, {U'š', U'Š'}, {U'œ', U'Œ'}, {U'ž', U'Ž'}, {U'ł', U'Ł'},
      {U'ő', U'Ő'}, {U'я', U'Я'}, {U'ё', U'Ё'}, {U'ω', U'Ω'}, {U'ς', U'Σ'},
      {U'A', U'A'}, {U'1', U'1'}, {U'ß', U'ß'}, {U'÷', U'÷'}, {U'×', U'×'},
  };
  for (const auto& [de, para] : pares) {
    EXPECT_EQ(FoldCase(de), para) << static_cast<uint32_t>(de);
  }
}

}  // namespace
}  // namespace kurno::masks
