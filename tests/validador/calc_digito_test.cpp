/*
 * Table tests for TCalcDigito: each case sets the document, the multiplier range, the starting
 * multiplier and the formula, runs Calcular and checks the weighted sum, the remainder and the
 * check digit. Two more tests cover CalculoPadrao restoring the defaults and the AceitaLetras
 * switch.
 */
#include "validador/calc_digito.h"

#include <gtest/gtest.h>

namespace kurno::validador {
namespace {

struct CasoCalc {
  const char* documento;
  int inicial;
  int final_;
  // Zero, or a value outside inicial..final_, starts the walk at inicial: 12 against 2..9 weighs
  // the digits 2 and 3.
  int atual;
  TCalcDigFormula formula;
  int soma;
  int modulo;
  int digito;
};

void PrintTo(const CasoCalc& c, std::ostream* os) {
  *os << "«" << c.documento << "» " << c.inicial << ".." << c.final_ << " atual " << c.atual
      << " formula " << int(c.formula);
}

class CalcDigitoTest : public ::testing::TestWithParam<CasoCalc> {};

TEST_P(CalcDigitoTest, SomaModuloEDigito) {
  const CasoCalc& c = GetParam();
  TCalcDigito calc;
  calc.SetDocumento(c.documento);
  calc.SetMultiplicadorInicial(c.inicial);
  calc.SetMultiplicadorFinal(c.final_);
  calc.SetMultiplicadorAtual(c.atual);
  calc.SetFormulaDigito(c.formula);
  calc.Calcular();
  EXPECT_EQ(calc.SomaDigitos(), c.soma);
  EXPECT_EQ(calc.ModuloFinal(), c.modulo);
  EXPECT_EQ(calc.DigitoFinal(), c.digito);
}

// Traced: the first case sums 202, 202 % 11 = 4, 11 − 4 = 7; the 2..11 cases sum 210 and 255,
// remainders 1 and 2, so digits 0 (11 − 1 = 10 becomes 0) and 9; modulus 10 on "77" sums 5 + 3 = 8
// and gives 10 − 8 = 2; PIS sums 173, 173 % 11 = 8, 11 − 8 = 3.
INSTANTIATE_TEST_SUITE_P(
    Tabela, CalcDigitoTest,
    ::testing::Values(
        // Weights 2..9 from the right, then 2 again on the first digit.
        CasoCalc{"123456789", 2, 9, 0, frModulo11,
                 9 * 2 + 8 * 3 + 7 * 4 + 6 * 5 + 5 * 6 + 4 * 7 + 3 * 8 + 2 * 9 + 1 * 2,
                 (9 * 2 + 8 * 3 + 7 * 4 + 6 * 5 + 5 * 6 + 4 * 7 + 3 * 8 + 2 * 9 + 1 * 2) % 11, 7},
        // The CPF 123456789-09: weights 2..10 give remainder 10, digit 0.
        CasoCalc{"123456789", 2, 11, 0, frModulo11, 210, 1, 0},
        CasoCalc{"1234567890", 2, 11, 0, frModulo11, 255, 2, 9},
        // Descending: 9, 8, ..., 2 from the right, then 9 again.
        CasoCalc{"1111111111", 9, 2, 0, frModulo11, 9 + 8 + 7 + 6 + 5 + 4 + 3 + 2 + 9 + 8, 6, 5},
        // The current multiplier starts the walk when inside the range.
        CasoCalc{"11", 2, 9, 5, frModulo11, 5 + 6, 0, 0},
        CasoCalc{"11", 2, 9, 12, frModulo11, 2 + 3, 5, 6},
        // Modulus 10: a product above 9 counts the sum of its digits (7*2 = 14 -> 5).
        CasoCalc{"77", 2, 9, 0, frModulo10, 5 + 21 % 10 + 21 / 10, 8, 2},
        // PIS form: 11 - remainder, 10 and 11 become 0.
        CasoCalc{"1205641790", 2, 9, 0, frModulo10PIS, 173, 8, 3},
        CasoCalc{"", 2, 9, 0, frModulo10PIS, 0, 0, 0},
        // Non-digits count 0.
        CasoCalc{"A1", 2, 9, 0, frModulo11, 2, 2, 9}));

// Every setting is changed first, so each expected value proves that CalculoPadrao reset it.
TEST(CalcDigito, CalculoPadraoRestauraOsValoresIniciais) {
  TCalcDigito c;
  c.SetMultiplicadorInicial(9);
  c.SetMultiplicadorFinal(2);
  c.SetMultiplicadorAtual(4);
  c.SetFormulaDigito(frModulo10);
  c.CalculoPadrao();
  EXPECT_EQ(c.MultiplicadorInicial(), 2);
  EXPECT_EQ(c.MultiplicadorFinal(), 9);
  EXPECT_EQ(c.MultiplicadorAtual(), 0);
  EXPECT_EQ(c.FormulaDigito(), frModulo11);
}

// With letters off "A" counts 0; with them on it counts 65 − 48 = 17 at the default weight 2.
TEST(CalcDigito, LetrasComoCodigoAsciiMenos48QuandoPedido) {
  TCalcDigito c;
  c.SetDocumento("A");
  c.Calcular();
  EXPECT_EQ(c.SomaDigitos(), 0);
  c.SetAceitaLetras(true);
  c.Calcular();
  EXPECT_EQ(c.SomaDigitos(), 17 * 2);
}

}  // namespace
}  // namespace kurno::validador
