/*
 * Checks that TValidador::Formatar applies each document type's mask, and that CompletarEsquerda
 * and CompletarDireita count UTF-8 characters rather than bytes. Each Formatar case builds a fresh
 * validator, sets type, complement and raw document in that order, and compares the masked result.
 * The rows show short input padded with zeros to the mask's length and long input trimmed from the
 * front. For state registrations the complement carries the unit code that picks the layout.
 */
#include <gtest/gtest.h>

#include <string>

#include "validador/texto.h"
#include "validador/validador.h"

namespace kurno::validador {
namespace {

// One Formatar row: the complement is only filled for docInscEst rows, where it holds the unit
// code; esperado is the exact masked text.
struct CasoFormato {
  TValTipoDocto tipo;
  std::string documento;
  std::string complemento;
  std::string esperado;
};

// Lets gtest print a failing row readably; the enum is cast to int so it prints as a number.
void PrintTo(const CasoFormato& c, std::ostream* os) {
  *os << int(c.tipo) << " «" << c.documento << "» " << c.complemento;
}

class FormatarTest : public ::testing::TestWithParam<CasoFormato> {};

// A new TValidador per row, so no document, type or complement carries over between cases.
TEST_P(FormatarTest, Mascara) {
  const CasoFormato& c = GetParam();
  TValidador v;
  v.SetTipoDocto(c.tipo);
  v.SetComplemento(c.complemento);
  v.SetDocumento(c.documento);
  EXPECT_EQ(v.Formatar(), c.esperado);
}

// Worked rows: a 10-digit CPF "1234567890" gains one leading zero to reach 11 and becomes
// "012.345.678-90"; the cheque "12" is padded to 7 as "000001-2"; CNPJ letters come out upper
// case. In these CEP rows, 4 or 5 digits are completed with zeros on the right ("1310" to
// "01310-000"), while 6 digits are padded on the left ("131010" to "00131-010").
INSTANTIATE_TEST_SUITE_P(
    Documentos, FormatarTest,
    ::testing::Values(CasoFormato{docCPF, "12345678909", "", "123.456.789-09"},
                      CasoFormato{docCPF, "1234567890", "", "012.345.678-90"},
                      CasoFormato{docCNPJ, "11222333000181", "", "11.222.333/0001-81"},
                      CasoFormato{docCNPJ, "1222333000181", "", "01.222.333/0001-81"},
                      CasoFormato{docCNPJ, "12abc34501de35", "", "12.ABC.345/01DE-35"},
                      CasoFormato{docNumCheque, "1234560", "", "123456-0"},
                      CasoFormato{docNumCheque, "12", "", "000001-2"},
                      CasoFormato{docPIS, "12056417903", "", "12.05641.790.3"},
                      CasoFormato{docCEP, "01310100", "", "01310-100"},
                      CasoFormato{docCEP, "1310", "", "01310-000"},
                      CasoFormato{docCEP, "13101", "", "13101-000"},
                      CasoFormato{docCEP, "131010", "", "00131-010"},
                      CasoFormato{docSuframa, "101123450", "", "101123450"},
                      CasoFormato{docGTIN, "7891000315507", "", "7891000315507"}));

// Several units have two layouts picked by length, as PE, RN, RO and TO rows show (RN "2000400400"
// has 10 digits, "200400401" has 9). A lower-case unit ("mg") is still accepted, and "isento"
// comes back as "ISENTO". The last row keeps only the 8 rightmost characters of a 10-character RJ
// text.
INSTANTIATE_TEST_SUITE_P(
    InscricaoEstadual, FormatarTest,
    ::testing::Values(CasoFormato{docInscEst, "0196640285016", "AC", "01.966.402/850-16"},
                      CasoFormato{docInscEst, "240000048", "AL", "240000048"},
                      CasoFormato{docInscEst, "062000217", "AM", "06.200.021-7"},
                      CasoFormato{docInscEst, "12345663", "BA", "0123456-63"},
                      CasoFormato{docInscEst, "060000015", "CE", "06000001-5"},
                      CasoFormato{docInscEst, "0730000100109", "DF", "07300001001-09"},
                      CasoFormato{docInscEst, "00130000019", "MT", "0013000001-9"},
                      CasoFormato{docInscEst, "0623079040081", "mg", "062.307.904/0081"},
                      CasoFormato{docInscEst, "159999995", "PA", "15-999999-5"},
                      CasoFormato{docInscEst, "1234567850", "PR", "123.45678-50"},
                      CasoFormato{docInscEst, "18100100000049", "PE", "18.1.001.0000004-9"},
                      CasoFormato{docInscEst, "032141840", "PE", "0321418-40"},
                      CasoFormato{docInscEst, "78045302", "RJ", "78.045.30-2"},
                      CasoFormato{docInscEst, "2000400400", "RN", "20.0.040.040-0"},
                      CasoFormato{docInscEst, "200400401", "RN", "20.040.040-1"},
                      CasoFormato{docInscEst, "2243658792", "RS", "224/3658792"},
                      CasoFormato{docInscEst, "00000000625213", "RO", "0000000062521-3"},
                      CasoFormato{docInscEst, "101625213", "RO", "101.62521-3"},
                      CasoFormato{docInscEst, "251040852", "SC", "251.040.852"},
                      CasoFormato{docInscEst, "P011004243002", "SP", "P-01100424.3/002"},
                      CasoFormato{docInscEst, "110042490114", "SP", "110.042.490.114"},
                      CasoFormato{docInscEst, "29010227836", "TO", "29.01.022783-6"},
                      CasoFormato{docInscEst, "290227836", "TO", "29.022.783-6"},
                      CasoFormato{docInscEst, "isento", "SP", "ISENTO"},
                      // A unit without a mask: as many "*" as characters.
                      CasoFormato{docInscEst, "12345", "EX", "12345"},
                      // The mask drops what it cannot hold from the front.
                      CasoFormato{docInscEst, "1234567890", "RJ", "34.567.89-0"}));

// Masks and padding count characters: a "ç" is one character of two bytes and
// is never cut in half.
INSTANTIATE_TEST_SUITE_P(Caracteres, FormatarTest,
                         ::testing::Values(CasoFormato{docPIS, "1ç234567890", "", "1ç.23456.789.0"},
                                           CasoFormato{docNumCheque, "1ç2345", "", "01ç234-5"},
                                           CasoFormato{docNumCheque, "çãé", "", "0000çã-é"},
                                           // Longer than 7: the first 7 characters, whole.
                                           CasoFormato{docNumCheque, "ç12345678", "", "ç12345-6"},
                                           CasoFormato{docInscEst, "1ç3", "EX", "013"},
                                           // A stray byte stays a byte of its own.
                                           CasoFormato{docNumCheque, "12\xC3", "", "000012-\xC3"}));

// One padding row: the text, the target count n of characters, and the expected results of padding
// with '0' on the left and on the right.
struct CasoCompletar {
  std::string texto;
  size_t n;
  std::string esquerda;
  std::string direita;
};

void PrintTo(const CasoCompletar& c, std::ostream* os) {
  *os << "«" << c.texto << "» " << c.n;
}

class CompletarTest : public ::testing::TestWithParam<CasoCompletar> {};

// Both helpers get the same text and count. In these rows a text longer than n keeps its first n
// characters on either side, "€" counts as one character although it takes three bytes, and an
// empty text becomes n zeros.
TEST_P(CompletarTest, ContaCaracteres) {
  const CasoCompletar& c = GetParam();
  EXPECT_EQ(CompletarEsquerda(c.texto, c.n, '0'), c.esquerda);
  EXPECT_EQ(CompletarDireita(c.texto, c.n, '0'), c.direita);
}

INSTANTIATE_TEST_SUITE_P(Texto, CompletarTest,
                         ::testing::Values(CasoCompletar{"1ç", 4, "001ç", "1ç00"},
                                           CasoCompletar{"1ç", 2, "1ç", "1ç"},
                                           CasoCompletar{"çãé", 2, "çã", "çã"},
                                           CasoCompletar{"a€b", 2, "a€", "a€"},
                                           CasoCompletar{"", 2, "00", "00"}));

}  // namespace
}  // namespace kurno::validador
