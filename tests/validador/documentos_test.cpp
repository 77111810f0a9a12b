/*
 * Checks TValidador against tables of documents, one case per kind and input: each case sets the
 * kind, document, complement, digit display and padding, then compares Validar's result, the exact
 * MsgErro text and, when given, DigitoCalculado. The separate tests cover the empty document, the
 * reset a new document causes, the defaults, ignored characters outside ASCII, the error callback
 * and exception, a kind past the named ones and hostile input for every kind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "validador/validador.h"

namespace kurno::validador {
namespace {

// The later fields default, so most rows give only kind, document, complement, result and message;
// a null digito skips that comparison.
struct Caso {
  TValTipoDocto tipo;
  std::string documento;
  std::string complemento;
  bool valido;
  std::string msg;               // expected MsgErro
  const char* digito = nullptr;  // expected DigitoCalculado, when checked
  bool exibe = false;            // ExibeDigitoCorreto
  bool ajustar = false;          // AjustarTamanho
};

// Test names must stay printable: control bytes show as "?".
std::string Legivel(const std::string& s) {
  std::string r;
  // Only bytes below 0x20 and 0x7F are replaced; bytes from 0x80 up pass unchanged.
  for (char c : s) r.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c);
  return r;
}

void PrintTo(const Caso& c, std::ostream* os) {
  *os << int(c.tipo) << " «" << Legivel(c.documento) << "» " << c.complemento
      << (c.exibe ? " exibe" : "") << (c.ajustar ? " ajusta" : "");
}

class DocumentoTest : public ::testing::TestWithParam<Caso> {};

// A fresh validator per case, so nothing carries over between rows; messages are compared byte for
// byte, accents included.
TEST_P(DocumentoTest, ValidaComAMensagemEsperada) {
  const Caso& c = GetParam();
  TValidador v;
  v.SetTipoDocto(c.tipo);
  v.SetDocumento(c.documento);
  v.SetComplemento(c.complemento);
  v.SetExibeDigitoCorreto(c.exibe);
  v.SetAjustarTamanho(c.ajustar);
  EXPECT_EQ(v.Validar(), c.valido);
  EXPECT_EQ(v.MsgErro(), c.msg);
  if (c.digito) {
    EXPECT_EQ(v.DigitoCalculado(), c.digito);
  }
}

// One text for short, long and lettered input alike, as the CPF rows show.
const std::string kCpfTam = "CPF deve ter 11 dígitos. (Apenas números)";
const std::string kCnpjTam = "CNPJ deve ter 14 dígitos. (Apenas números)";

// The valid row's digits: weights 10..2 on 123456789 sum 210, remainder 1, and 11 − 1 = 10 becomes
// 0; weights 11..2 on 1234567890 sum 255, remainder 2, giving 9, hence "09". ExibeDigitoCorreto
// appends the calculated digits, the all-ones number gets a message of its own, and spaces around
// the text are dropped before the check.
INSTANTIATE_TEST_SUITE_P(
    CPF, DocumentoTest,
    ::testing::Values(Caso{docCPF, "123.456.789-09", "", true, "", "09"},
                      Caso{docCPF, "529.982.247-25", "", true, ""},
                      Caso{docCPF, "123.456.789-08", "", false, "CPF inválido.", "09"},
                      Caso{docCPF, "123.456.789-19", "", false,
                           "CPF inválido... Dígito calculado: 09", "09", true},
                      Caso{docCPF, "111.111.111-11", "", false, "CPF inválido !"},
                      Caso{docCPF, "1234567890", "", false, kCpfTam},
                      // Padded with a leading zero: 01234567890 is valid.
                      Caso{docCPF, "1234567890", "", true, "", "90", false, true},
                      // Padding never cuts: an extra digit stays an error.
                      Caso{docCPF, "123456789091", "", false, kCpfTam, nullptr, false, true},
                      Caso{docCPF, "1234567890A", "", false, kCpfTam},
                      Caso{docCPF, "  123.456.789-09  ", "", true, ""}));

// The CNPJ message with the digit is spelled "Digito" without the accent of the CPF one, and the
// rows hold that exact text. A 13-digit number passes only when AjustarTamanho pads it to 14;
// letters may be lower case, and a symbol, or a letter among the two check digits, gives the size
// message rather than the invalid one.
INSTANTIATE_TEST_SUITE_P(
    CNPJ, DocumentoTest,
    ::testing::Values(Caso{docCNPJ, "11.222.333/0001-81", "", true, "", "81"},
                      Caso{docCNPJ, "11.222.333/0001-82", "", false, "CNPJ inválido."},
                      Caso{docCNPJ, "11.222.333/0001-82", "", false,
                           "CNPJ inválido... Digito calculado: 81", "81", true},
                      Caso{docCNPJ, "00.000.000/0000-00", "", false, "CNPJ inválido."},
                      Caso{docCNPJ, "1122233300018", "", false, kCnpjTam},
                      Caso{docCNPJ, "0000000000191", "", false, kCnpjTam},
                      Caso{docCNPJ, "0000000000191", "", true, "", "91", false, true},
                      // Alphanumeric CNPJ (issued since July 2026): the official example.
                      Caso{docCNPJ, "12.ABC.345/01DE-35", "", true, "", "35"},
                      Caso{docCNPJ, "12abc34501de35", "", true, ""},
                      Caso{docCNPJ, "12ABC34501DE36", "", false, "CNPJ inválido."},
                      // Letters only in the first twelve places.
                      Caso{docCNPJ, "12ABC34501DE3A", "", false, kCnpjTam},
                      Caso{docCNPJ, "12ABC34501D$35", "", false, kCnpjTam}));

// The 12-digit GTIN is the 13-digit one without its last digit: weights 3 and 1 from the right on
// 78910003155 sum 83, so its digit is 10 − 3 = 7 and the trailing 0 fails. For the prefix kind the
// GTIN check runs first (the ...508 row gets the GTIN message), and 1400000000007 is a valid GTIN
// (1 + 4 × 3 = 13, digit 7) that fails only on its prefix. The CNH message carries no digit even
// with ExibeDigitoCorreto.
INSTANTIATE_TEST_SUITE_P(
    Outros, DocumentoTest,
    ::testing::Values(
        Caso{docUF, "SP", "", true, ""}, Caso{docUF, "ex", "", true, ""},
        Caso{docUF, "XX", "", false, "UF inválido: XX"},
        // Only a whole unit counts, not a piece of the list.
        Caso{docUF, "AC,AL", "", false, "UF inválido: AC,AL"},
        Caso{docNumCheque, "1234560", "", true, "", "0"},
        Caso{docNumCheque, "0001236", "", true, ""},
        Caso{docNumCheque, "1234561", "", false, "Número de Cheque inválido."},
        Caso{docNumCheque, "1234561", "", false, "Número de Cheque inválido... Dígito correto: 0",
             "0", true},
        Caso{docNumCheque, "12A", "", false, "Digite apenas os números do Cheque"},
        Caso{docPIS, "120.56417.90-3", "", true, "", "3"},
        Caso{docPIS, "12056417904", "", false, "PIS inválido... Dígito calculado: 3", "3", true},
        Caso{docPIS, "1205641790", "", false, "PIS deve ter 11 dígitos. (Apenas números)"},
        Caso{docCartaoCredito, "4111111111111111", "", true, "", "1"},
        Caso{docCartaoCredito, "5555555555554444", "", true, ""},
        // 15 digits: the weights start from the right.
        Caso{docCartaoCredito, "378282246310005", "", true, ""},
        Caso{docCartaoCredito, "4111111111111112", "", false,
             "Numero do Cartão Inválido... Dígito calculado: 1", "1", true},
        Caso{docCartaoCredito, "4111 1111", "", false, "Cartão deve ter apenas Números"},
        Caso{docSuframa, "101123450", "", true, "", "0"},
        Caso{docSuframa, "2001234599", "", true, ""},
        Caso{docSuframa, "101123451", "", false, "Número SUFRAMA inválido. Dígito calculado: 0",
             "0", true},
        Caso{docSuframa, "10112345", "", false,
             "Código SUFRAMA deve ter no mínimo 9 dígitos. (Apenas números)"},
        Caso{docGTIN, "7891000315507", "", true, "", "7"}, Caso{docGTIN, "78912342", "", true, ""},
        Caso{docGTIN, "012345678905", "", true, ""}, Caso{docGTIN, "17891000315504", "", true, ""},
        Caso{docGTIN, "7891000315508", "", false, "Código GTIN inválido.", "7"},
        Caso{docGTIN, "7891000315508", "", false, "Código GTIN inválido. Dígito calculado: 7", "7",
             true},
        Caso{docGTIN, "789100031550", "", false, "Código GTIN inválido.", "7"},
        Caso{docGTIN, "78910003155", "", false,
             "Código GTIN inválido, o código GTIN deve ter 8, 12, 13 ou 14 caracteres."},
        Caso{docGTIN, "7891A00315507", "", false,
             "Código GTIN inválido, o código GTIN deve conter somente números."},
        Caso{docRenavam, "00639884962", "", true, "", "2"},
        Caso{docRenavam, "12345678900", "", true, ""},
        Caso{docRenavam, "639884962", "", true, "", nullptr, false, true},
        Caso{docRenavam, "00639884963", "", false, "RENAVAM inválido... Dígito calculado: 2", "2",
             true},
        Caso{docRenavam, "0063988496", "", false, "RENAVAM deve ter 11 dígitos. (Apenas números)"},
        Caso{docCNH, "12345678900", "", true, "", "00"}, Caso{docCNH, "98765432109", "", true, ""},
        Caso{docCNH, "00000000119", "", true, ""},
        Caso{docCNH, "98765432108", "", false, "C.N.H. Inválida !!", "09", true},
        Caso{docCNH, "11111111111", "", false, "C.N.H. não deve conter números repetidos !"},
        Caso{docCNH, "1234567890", "", false, "C.N.H. deve ter 11 dígitos. (Apenas números)"},
        Caso{docPrefixoGTIN, "7891000315507", "", true, ""},
        // GTIN-8 prefix 200 (restricted circulation) is in the list.
        Caso{docPrefixoGTIN, "20012342", "", true, ""},
        Caso{docPrefixoGTIN, "1400000000007", "", false,
             "Prefixo \"140\" do GTIN \"1400000000007\" informado inválido"},
        Caso{docPrefixoGTIN, "0000000001236", "", false, "Prefixo do código GTIN inválido!"},
        Caso{docPrefixoGTIN, "7891000315508", "", false, "Código GTIN inválido."}));

// The complement is trimmed, so " RJ " acts as RJ, but its case is kept, so "rj" is reported as an
// unknown UF; a seven-digit CEP passes once AjustarTamanho pads it.
INSTANTIATE_TEST_SUITE_P(
    CEP, DocumentoTest,
    ::testing::Values(Caso{docCEP, "01310-100", "", true, ""},
                      Caso{docCEP, "01310-100", "SP", true, ""},
                      Caso{docCEP, "01000000", "RJ", false, "CEP inválido para RJ !"},
                      Caso{docCEP, "01000000", " RJ ", false, "CEP inválido para RJ !"},
                      Caso{docCEP, "00999999", "", false, "CEP inválido !"},
                      Caso{docCEP, "76800000", "RO", true, ""},
                      Caso{docCEP, "76800000", "GO", false, "CEP inválido para GO !"},
                      Caso{docCEP, "20040020", "rj", false, "UF inválido: rj"},
                      Caso{docCEP, "1310100", "SP", false,
                           "CEP deve ter 8 dígitos. (Apenas números)"},
                      Caso{docCEP, "1310100", "SP", true, "", nullptr, false, true}));

// Every malformed address below gets this one text; only the too-short one has its own.
const std::string kEmailInv = "e-mail inválido!";

// Unlike the document kinds, surrounding spaces are not dropped here and make the address invalid.
// The last row passes the length, 19, so the NUL inside stays part of the string instead of ending
// it.
INSTANTIATE_TEST_SUITE_P(
    Email, DocumentoTest,
    ::testing::Values(
        Caso{docEmail, "fulano@empresa.com.br", "", true, ""},
        Caso{docEmail, "a@b.c", "", false, "e-mail não pode conter menos do que 8 caracteres!"},
        Caso{docEmail, " fulano@empresa.com.br", "", false, kEmailInv},
        Caso{docEmail, "fulano@empresa.com.br ", "", false, kEmailInv},
        Caso{docEmail, "fulano@@empresa.com", "", false, kEmailInv},
        Caso{docEmail, "fulano@empresa..com", "", false, kEmailInv},
        Caso{docEmail, ".fulano@empresa.com", "", false, kEmailInv},
        Caso{docEmail, "fulano.@empresa.com", "", false, kEmailInv},
        Caso{docEmail, "fulano@.empresa.com", "", false, kEmailInv},
        Caso{docEmail, "fulano.x@empresacom", "", false, kEmailInv},
        Caso{docEmail, "joão@empresa.com.br", "", false, kEmailInv},
        Caso{docEmail,
             "jo\xcb\x9c"
             "o@empresa.com",
             "", false, kEmailInv},
        Caso{docEmail, "fulano(x)@empresa.com", "", false, kEmailInv},
        Caso{docEmail, "fulano\\x@empresa.com", "", false, kEmailInv},
        Caso{docEmail, std::string("ful\0ano@empresa.com", 19), "", false, kEmailInv}));

// After trimming and removing the IgnorarChar characters nothing is left, so the message names the
// kind; PermiteVazio turns the same input into a pass with no message.
TEST(Validador, VazioNomeiaOTipoOuValeComPermiteVazio) {
  TValidador v;
  v.SetTipoDocto(docInscEst);
  v.SetDocumento(" ./- ");
  EXPECT_FALSE(v.Validar());
  EXPECT_EQ(v.MsgErro(), "Inscrição Estadual não pode ser vazio.");
  v.SetPermiteVazio(true);
  EXPECT_TRUE(v.Validar());
  EXPECT_EQ(v.MsgErro(), "");
}

// SetDocumento strips the ignored characters before any Validar; a different document resets the
// message to the not-called text and clears DigitoCalculado, while the same value keeps the
// earlier result.
TEST(Validador, DocumentoNovoPedeValidar) {
  TValidador v;
  v.SetDocumento("123.456.789-09");
  EXPECT_EQ(v.MsgErro(), "Função Validar não foi chamada");
  EXPECT_EQ(v.DoctoValidado(), "12345678909");
  ASSERT_TRUE(v.Validar());
  EXPECT_EQ(v.MsgErro(), "");
  v.SetDocumento("123.456.789-09");  // the same value changes nothing
  EXPECT_EQ(v.MsgErro(), "");
  EXPECT_EQ(v.DigitoCalculado(), "09");
  v.SetDocumento("529.982.247-25");
  EXPECT_EQ(v.MsgErro(), "Função Validar não foi chamada");
  EXPECT_EQ(v.DigitoCalculado(), "");
}

// The defaults the table rows rely on, CPF as the kind and "./-" as the characters removed among
// them.
TEST(Validador, ValoresIniciais) {
  TValidador v;
  EXPECT_EQ(v.TipoDocto(), docCPF);
  EXPECT_EQ(v.IgnorarChar(), "./-");
  EXPECT_FALSE(v.AjustarTamanho());
  EXPECT_FALSE(v.PermiteVazio());
  EXPECT_FALSE(v.RaiseExcept());
  EXPECT_FALSE(v.ExibeDigitoCorreto());
  EXPECT_FALSE(v.OnMsgErro());
}

// A character outside ASCII in IgnorarChar is removed whole; with an empty IgnorarChar the dots
// and dash stay and the CPF fails.
TEST(Validador, IgnorarCharComCaracteresNaoAscii) {
  TValidador v;
  v.SetIgnorarChar("§./-");
  v.SetDocumento("§123.456.789-09§");
  EXPECT_TRUE(v.Validar());
  EXPECT_EQ(v.DoctoValidado(), "12345678909");
  v.SetIgnorarChar("");
  EXPECT_FALSE(v.Validar());
}

// The callback gets the message once per failing Validar and nothing on success; with RaiseExcept
// it still runs, and the exception carries the same text.
TEST(Validador, OnMsgErroERaiseExcept) {
  TValidador v;
  std::vector<std::string> recebidas;
  v.SetOnMsgErro([&](const std::string& m) { recebidas.push_back(m); });
  v.SetDocumento("123.456.789-00");
  EXPECT_FALSE(v.Validar());
  ASSERT_EQ(recebidas.size(), 1u);
  EXPECT_EQ(recebidas[0], "CPF inválido.");
  v.SetRaiseExcept(true);
  try {
    v.Validar();
    FAIL() << "expected an exception";
  } catch (const EValidador& e) {
    EXPECT_STREQ(e.what(), "CPF inválido.");
  }
  EXPECT_EQ(recebidas.size(), 2u);
  v.SetDocumento("123.456.789-09");
  EXPECT_TRUE(v.Validar());
  EXPECT_EQ(recebidas.size(), 2u);
}

// An unknown kind throws even with RaiseExcept off, yet an empty document is refused with the
// generic message, so emptiness is checked before the kind.
TEST(Validador, TipoForaDaEnumeracaoLevantaSempre) {
  TValidador v;
  v.SetTipoDocto(static_cast<TValTipoDocto>(14));
  v.SetDocumento("123");
  EXPECT_THROW(v.Validar(), EValidador);
  v.SetDocumento("");
  EXPECT_FALSE(v.Validar());
  EXPECT_EQ(v.MsgErro(), "Documento não pode ser vazio.");
}

// Hostile text for every kind: False with a message, never a crash.
TEST(Validador, EntradaHostilDaFalsoComMensagem) {
  const std::vector<std::string> entradas = {
      "",
      "   ",
      "\t\r\n",
      "abcdefgh",
      "!@#$%^&*()",
      std::string(1 << 20, '9'),
      std::string(1 << 20, 'x'),
      std::string("12\0"
                  "34",
                  5),
      std::string(11, '\0'),
      "ção€𝄞",
      "\xff\xfe\x80",
      "P",
      "P1",
  };
  // A fresh validator per pair, with complement SP so the CEP kind has a UF the CEP rows accept.
  for (int tipo = 0; tipo < kTiposDocto; ++tipo) {
    for (const std::string& e : entradas) {
      TValidador v;
      v.SetTipoDocto(static_cast<TValTipoDocto>(tipo));
      v.SetComplemento("SP");
      v.SetDocumento(e);
      const bool ok = v.Validar();
      // A megabyte of 9s is a well-formed (if odd) cheque and card number.
      if (ok) {
        EXPECT_TRUE(tipo == docNumCheque || tipo == docCartaoCredito) << tipo;
        continue;
      }
      // Every refusal must carry a message and, once RaiseExcept is on, become an EValidador
      // instead of a false return.
      EXPECT_FALSE(v.MsgErro().empty()) << "kind " << tipo;
      v.SetRaiseExcept(true);
      EXPECT_THROW(v.Validar(), EValidador) << "kind " << tipo;
    }
  }
}

}  // namespace
}  // namespace kurno::validador
