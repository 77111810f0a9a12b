#include <gtest/gtest.h>

#include <string>

#include "validador/validador.h"

namespace kurno::validador {
namespace {

struct Exemplo {
  const char* uf;
  const char* ie;
  // Where the check digit stands, counted from the end (1: the last character).
  size_t digitoDoFim = 1;
};

void PrintTo(const Exemplo& e, std::ostream* os) {
  *os << e.uf << " " << e.ie;
}

bool ValidaIE(const std::string& ie, const std::string& uf, std::string* msg = nullptr,
              bool exibe = false) {
  TValidador v;
  v.SetDocumento(ie);
  v.SetComplemento(uf);
  v.SetTipoDocto(docInscEst);
  v.SetIgnorarChar("./-");
  v.SetExibeDigitoCorreto(exibe);
  const bool ok = v.Validar();
  if (msg) *msg = v.MsgErro();
  return ok;
}

// Changes a digit to the next one (9 becomes 0): by default the last one.
std::string TrocaUltimoDigito(std::string s, size_t doFim = 1) {
  char& c = s[s.size() - doFim];
  c = c == '9' ? '0' : static_cast<char>(c + 1);
  return s;
}

class ExemploIETest : public ::testing::TestWithParam<Exemplo> {};

TEST_P(ExemploIETest, ValidoEInvalidoComOUltimoDigitoTrocado) {
  const Exemplo& e = GetParam();
  std::string msg;
  EXPECT_TRUE(ValidaIE(e.ie, e.uf, &msg)) << msg;
  EXPECT_FALSE(ValidaIE(TrocaUltimoDigito(e.ie, e.digitoDoFim), e.uf, &msg));
  EXPECT_EQ(msg.rfind(std::string("Insc.Estadual inválida para ") + e.uf + " ", 0), 0u) << msg;
}

// Public registrations of every unit. Marked (S): SINTEGRA's published
// example for the unit; (BA): SEFAZ-BA's examples; (PR): SEFA-PR's example.
INSTANTIATE_TEST_SUITE_P(
    Unidades, ExemploIETest,
    ::testing::Values(Exemplo{"AC", "01.966.402/850-16"},                          // (S)
                      Exemplo{"AL", "24.000.004-8"},                               // (S)
                      Exemplo{"AP", "03.012.345-9"},                               // (S)
                      Exemplo{"AM", "06.200.021-7"}, Exemplo{"BA", "1234567-48"},  // (BA)
                      Exemplo{"BA", "1623456-51"},                                 // (BA)
                      Exemplo{"BA", "123456-63"},                                  // (S), 8 digits
                      Exemplo{"BA", "612345-57"},                                  // (S), 8 digits
                      Exemplo{"CE", "06000001-5"}, Exemplo{"DF", "07.300.001.001-09"},    // (S)
                      Exemplo{"DF", "08.008.770.001-67"}, Exemplo{"GO", "10.987.654-7"},  // (S)
                      Exemplo{"GO", "20.024.521-0"}, Exemplo{"MA", "12.000.038-5"},
                      Exemplo{"MT", "0013000001-9"},  // (S)
                      Exemplo{"MT", "130181544-3"}, Exemplo{"MS", "28.008.461-7"},
                      Exemplo{"MG", "062.307.904/0081"},  // (S)
                      Exemplo{"PA", "15-999999-5"},       // (S)
                      Exemplo{"PA", "75-000001-5"}, Exemplo{"PB", "16.015.823-0"},
                      Exemplo{"PR", "123.45678-50"},        // (PR)
                      Exemplo{"PE", "18.1.001.0000004-9"},  // (S)
                      Exemplo{"PE", "0321418-40"},          // (S)
                      Exemplo{"PI", "19.301.656-7"}, Exemplo{"RJ", "78.045.302"},
                      Exemplo{"RN", "20.040.040-1"}, Exemplo{"RN", "20.0.040.040-0"},
                      Exemplo{"RS", "224/3658792"},  // (S)
                      Exemplo{"RS", "8002497099"}, Exemplo{"RS", "900/5678939"},
                      Exemplo{"RO", "101.62521-3"}, Exemplo{"RO", "0000000062521-3"},  // (S)
                      Exemplo{"RR", "24006628-1"}, Exemplo{"SC", "251.040.852"},       // (S)
                      Exemplo{"SP", "110.042.490.114"},                                // (S)
                      // The rural producer's single check digit is the tenth character; the
                      // last three digits are not checked.
                      Exemplo{"SP", "P-01100424.3/002", 5},  // (S)
                      Exemplo{"SE", "27.123.456-3"},         // (S)
                      Exemplo{"TO", "29.022.783-6"}, Exemplo{"TO", "2901022783-6"},
                      Exemplo{"TO", "32034106890"}));

struct CasoIE {
  std::string ie;
  std::string uf;
  bool valido;
  std::string msg;
  bool exibe = false;
};

void PrintTo(const CasoIE& c, std::ostream* os) {
  *os << c.uf << " «" << c.ie << "»" << (c.exibe ? " exibe" : "");
}

class CasoIETest : public ::testing::TestWithParam<CasoIE> {};

TEST_P(CasoIETest, Mensagem) {
  const CasoIE& c = GetParam();
  std::string msg;
  EXPECT_EQ(ValidaIE(c.ie, c.uf, &msg, c.exibe), c.valido);
  EXPECT_EQ(msg, c.msg);
}

const std::string kTam =
    "Tamanho Inválido, esperado %d caracteres, foram digitados somente %d "
    "caracteres, verique";

std::string Tam(const char* uf, int esperado, int digitados) {
  char buf[200];
  std::snprintf(buf, sizeof buf, kTam.c_str(), esperado, digitados);
  return std::string("Insc.Estadual inválida para ") + uf + " " + buf;
}

const std::string kDV = "Dígito verificador inválido.";

INSTANTIATE_TEST_SUITE_P(
    Regras, CasoIETest,
    ::testing::Values(
        CasoIE{"ISENTO", "SP", true, ""}, CasoIE{"  isento ", "", true, ""},
        CasoIE{"Isento", "XX", true, ""},
        CasoIE{"110.042.490.114", "", false, "Informe a UF no campo Complemento"},
        CasoIE{"110.042.490.114", "sp", false, "UF inválido: sp"},
        CasoIE{"110.042.490.1A4", "SP", false, "Caracteres inválidos na Inscrição Estadual"},
        CasoIE{"1", "SP", false, "Caracteres inválidos na Inscrição Estadual"},
        CasoIE{"X10042490114", "SP", false, "Caracteres inválidos na Inscrição Estadual"},
        // SP: the ninth digit is the first check digit.
        CasoIE{"110.042.491.114", "SP", false, "Insc.Estadual inválida para SP " + kDV},
        CasoIE{"110.042.491.114", "SP", false,
               "Insc.Estadual inválida para SP " + kDV + ".. Calculado: 0", true},
        // Second digit wrong: the computed second digit is shown.
        CasoIE{"110.042.490.115", "SP", false,
               "Insc.Estadual inválida para SP " + kDV + ".. Calculado: 4", true},
        // "P" anywhere but SP's rural producer layout.
        CasoIE{"P01100424", "RJ", false, Tam("RJ", 8, 9)},
        CasoIE{"P0110042", "RJ", false,
               "Insc.Estadual inválida para RJ Dígito 1 deveria ser 1,7,8,9 "},
        CasoIE{"12.000.038-5", "GO", false,
               "Insc.Estadual inválida para GO Dígito 2 deveria ser 0,1,5 "},
        CasoIE{"30.000.000-0", "GO", false,
               "Insc.Estadual inválida para GO Dígito 1 deveria ser 1 "},
        CasoIE{"78.045.302-1", "RJ", false, Tam("RJ", 8, 9)},
        CasoIE{"01.966.402/850", "AC", false, Tam("AC", 0, 11)},
        CasoIE{"12345678", "EX", false, Tam("EX", 0, 8)},
        CasoIE{"12345678901", "BA", false, Tam("BA", 9, 11)},
        CasoIE{"1234567", "MT", false, Tam("MT", 11, 7)},
        CasoIE{"06.200.021-7", "AL", false,
               "Insc.Estadual inválida para AL Dígito 1 deveria ser 2 "},
        // PE 14 digits: the third must be 1 to 9.
        CasoIE{"18.0.001.0000004-9", "PE", false,
               "Insc.Estadual inválida para PE Dígito 3 deveria ser 1-9 "},
        // The rows added for newer series only accept: a text none of a
        // unit's rows accepts gets the message of the unit's classic row.
        // DF: 07 (classic), 08 and 09 (added).
        CasoIE{"06.300.001.001-09", "DF", false,
               "Insc.Estadual inválida para DF Dígito 2 deveria ser 7 "},
        CasoIE{"08.008.770.001-68", "DF", false,
               "Insc.Estadual inválida para DF Dígito 2 deveria ser 7 "},
        // PA: 15 (classic), 75 to 79 (added).
        CasoIE{"74-000001-5", "PA", false,
               "Insc.Estadual inválida para PA Dígito 1 deveria ser 1 "},
        CasoIE{"701234567", "PA", false, "Insc.Estadual inválida para PA Dígito 1 deveria ser 1 "},
        CasoIE{"75-000001-6", "PA", false,
               "Insc.Estadual inválida para PA Dígito 1 deveria ser 1 "},
        CasoIE{"16-999999-5", "PA", false,
               "Insc.Estadual inválida para PA Dígito 2 deveria ser 5 "},
        // RS: 0-4 (classic), 800 and 900 (added).
        CasoIE{"5243658792", "RS", false,
               "Insc.Estadual inválida para RS Dígito 1 deveria ser 0-4 "},
        CasoIE{"8102497099", "RS", false,
               "Insc.Estadual inválida para RS Dígito 1 deveria ser 0-4 "},
        CasoIE{"8664386332", "RS", false,
               "Insc.Estadual inválida para RS Dígito 1 deveria ser 0-4 "},
        CasoIE{"9005678938", "RS", false,
               "Insc.Estadual inválida para RS Dígito 1 deveria ser 0-4 "},
        // GO: 10, 11, 15 (classic), 20 to 29 (added).
        CasoIE{"20.024.521-1", "GO", false,
               "Insc.Estadual inválida para GO Dígito 1 deveria ser 1 "},
        // MT: 9 digits padded to 11 (classic), 8 or 10 digits too (added).
        CasoIE{"130181544-4", "MT", false, Tam("MT", 11, 10)},
        CasoIE{"13000001-8", "MT", false, "Insc.Estadual inválida para MT " + kDV},
        // TO: 29 in front of the 11-digit form (classic), any two digits (added).
        CasoIE{"32034106891", "TO", false,
               "Insc.Estadual inválida para TO Dígito 1 deveria ser 2 "},
        // TO legacy form: digit 3 must be 0 or 9, digit 4 one of 1, 2, 3, 9.
        CasoIE{"29.52.022783-6", "TO", false,
               "Insc.Estadual inválida para TO Dígito 3 deveria ser 0,9 "},
        CasoIE{"29.04.022783-6", "TO", false,
               "Insc.Estadual inválida para TO Dígito 4 deveria ser 1,2,3,9 "}));

TEST(InscEst, RoCom14DigitosEComprimentosSemLayout) {
  EXPECT_TRUE(ValidaIE("00000000625213", "RO"));
  std::string msg;
  EXPECT_FALSE(ValidaIE("0000000625213", "RO", &msg));
  EXPECT_EQ(msg, Tam("RO", 0, 13));
}

TEST(InscEst, BaCom8DigitosEMtCom9SaoCompletados) {
  TValidador v;
  v.SetTipoDocto(docInscEst);
  v.SetComplemento("BA");
  v.SetDocumento("123456-63");
  ASSERT_TRUE(v.Validar()) << v.MsgErro();
  EXPECT_EQ(v.DoctoValidado(), "012345663");
  v.SetComplemento("MT");
  v.SetDocumento("130181544-3");
  ASSERT_TRUE(v.Validar()) << v.MsgErro();
  EXPECT_EQ(v.DoctoValidado(), "01301815443");
  v.SetDocumento("13000001-9");  // 9 digits: "00" in front
  ASSERT_TRUE(v.Validar()) << v.MsgErro();
  EXPECT_EQ(v.DoctoValidado(), "00130000019");
}

// AP: below 030170010 the digit adds 5; from 030170010 to 030190229 it adds 9
// and 11 becomes 1; from 030190230 on it adds nothing.
TEST(InscEst, FaixasDoAmapa) {
  // Worked out by hand with the published AP algorithm (p and d by range).
  for (const char* ie : {"030123459", "030170011", "030170054", "030180009", "030190231",
                         "030200008", "030171000"}) {
    EXPECT_TRUE(ValidaIE(ie, "AP")) << ie;
    EXPECT_FALSE(ValidaIE(TrocaUltimoDigito(ie), "AP")) << ie;
  }
}

// GO: a computed 10 becomes 1 between 101031050 and 101199979, else 0.
TEST(InscEst, FaixaDeGoias) {
  // Remainder 1 inside the range: digit 1; outside it: digit 0.
  EXPECT_TRUE(ValidaIE("101031051", "GO"));
  EXPECT_FALSE(ValidaIE("101031050", "GO"));
  EXPECT_TRUE(ValidaIE("101100061", "GO"));
  EXPECT_TRUE(ValidaIE("101200030", "GO"));
  EXPECT_FALSE(ValidaIE("101200031", "GO"));
  EXPECT_TRUE(ValidaIE("150000090", "GO"));
  EXPECT_TRUE(ValidaIE("109000005", "GO"));
}

TEST(InscEst, AjustarTamanhoCompletaComZeros) {
  TValidador v;
  v.SetTipoDocto(docInscEst);
  v.SetComplemento("RJ");
  v.SetDocumento("8045302");
  v.SetAjustarTamanho(true);
  v.Validar();
  EXPECT_EQ(v.DoctoValidado(), "08045302");
  // A longer text is never cut down to the layout.
  v.SetDocumento("780453021");
  EXPECT_FALSE(v.Validar());
  EXPECT_EQ(v.MsgErro(), Tam("RJ", 8, 9));
}

// A registration given without its leading zero, with AjustarTamanho: the
// padded text is judged by the row it then has.
struct CasoAjuste {
  std::string ie;
  std::string uf;
  bool ajustar;
  bool valido;
  std::string docto;  // DoctoValidado afterwards
  std::string msg;
};

void PrintTo(const CasoAjuste& c, std::ostream* os) {
  *os << c.uf << " «" << c.ie << "»" << (c.ajustar ? " ajustar" : "");
}

class AjusteIETest : public ::testing::TestWithParam<CasoAjuste> {};

TEST_P(AjusteIETest, LinhaEscolhidaDepoisDoPreenchimento) {
  const CasoAjuste& c = GetParam();
  TValidador v;
  v.SetTipoDocto(docInscEst);
  v.SetComplemento(c.uf);
  v.SetAjustarTamanho(c.ajustar);
  v.SetDocumento(c.ie);
  EXPECT_EQ(v.Validar(), c.valido) << v.MsgErro();
  EXPECT_EQ(v.MsgErro(), c.msg);
  EXPECT_EQ(v.DoctoValidado(), c.docto);
}

INSTANTIATE_TEST_SUITE_P(
    SemZeroInicial, AjusteIETest,
    ::testing::Values(CasoAjuste{"963658794", "RS", true, true, "0963658794", ""},
                      CasoAjuste{"851234569", "RS", true, true, "0851234569", ""},
                      CasoAjuste{"0963658794", "RS", false, true, "0963658794", ""},
                      CasoAjuste{"963658794", "RS", false, false, "963658794", Tam("RS", 10, 9)},
                      // A 900 registration itself still passes with AjustarTamanho.
                      CasoAjuste{"9005678939", "RS", true, true, "9005678939", ""},
                      // Padding that reaches no valid registration: the classic row speaks.
                      CasoAjuste{"963658795", "RS", true, false, "0963658795",
                                 "Insc.Estadual inválida para RS " + kDV},
                      CasoAjuste{"75000015", "PA", true, false, "075000015",
                                 "Insc.Estadual inválida para PA Dígito 1 deveria ser 1 "}));

}  // namespace
}  // namespace kurno::validador
