/*
 * Checks Split against a table of command lines and the argument lists they must give, by the
 * Windows rules for blanks, quotes and backslashes. Each Caso carries a short name, the line and
 * the expected arguments. The name becomes the suffix of each generated test's name and is all
 * that PrintTo shows on failure.
 */
#include "platform/cmdline.h"

#include <gtest/gtest.h>

namespace kurno::cmdline {
namespace {

struct Caso {
  const char* nome;
  const char* linha;
  std::vector<std::string> args;
};
void PrintTo(const Caso& c, std::ostream* os) {
  *os << c.nome;
}

class Divide : public ::testing::TestWithParam<Caso> {};

TEST_P(Divide, AsWindowsProgramsSplitTheirLine) {
  EXPECT_EQ(Split(GetParam().linha), GetParam().args) << GetParam().linha;
}

// Backslashes count only before a quote: 2n of them give n and the quote toggles grouping, 2n+1
// give n plus a literal quote. Elsewhere they stay as they are, as in BarrasSemAspas. An unclosed
// quote still ends its argument at the end of the line.
const Caso kCasos[] = {
    {"Vazia", "", {}},
    {"SoBrancos", " \t ", {}},
    {"Simples", "prog -a -b", {"prog", "-a", "-b"}},
    {"BrancosRepetidos", "  prog   a\t\tb  ", {"prog", "a", "b"}},
    {"AspasAgrupam", "prog \"dois nomes\" x", {"prog", "dois nomes", "x"}},
    {"AspasNoMeio", "prog a\"b c\"d", {"prog", "ab cd"}},
    {"ProgramaEntreAspas", "\"/opt/meu prog/x\" a", {"/opt/meu prog/x", "a"}},
    // In the program name a backslash is a plain character.
    {"ProgramaComBarras", "C:\\P\\prog.exe a", {"C:\\P\\prog.exe", "a"}},
    {"BarraAntesDeAspas", "p a\\\"b", {"p", "a\"b"}},          // 1 → quote
    {"DuasBarrasEAspas", "p \"a\\\\\" b", {"p", "a\\", "b"}},  // 2 → 1, quote groups
    {"TresBarrasEAspas", "p a\\\\\\\"b", {"p", "a\\\"b"}},     // 3 → 1 + quote
    {"BarrasSemAspas", "p a\\\\b\\", {"p", "a\\\\b\\"}},
    {"AspasDuplasDentro", "p \"a\"\"b\"", {"p", "a\"b"}},
    {"AspasSemFim", "p \"a b", {"p", "a b"}},
    {"ArgumentoVazio", "p \"\" x", {"p", "", "x"}},
    {"Acentos", "p relatório \"mês de março\"", {"p", "relatório", "mês de março"}},
};

// GoogleTest requires each generated name to be unique and made of letters, digits or underscores,
// so every nome here is plain ASCII letters.
INSTANTIATE_TEST_SUITE_P(Linhas, Divide, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
}  // namespace kurno::cmdline
