#include <algorithm>

#include "validador/regras.h"
#include "validador/texto.h"

// The kinds whose rule is a length and one or two weighted check digits.
namespace kurno::validador {
namespace {

bool TodosIguais(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [&](char c) { return c == s[0]; });
}

char Digito(int d) {
  return static_cast<char>('0' + d);
}

// Runs the calculator over `texto` and returns its digit.
int Calcula(TCalcDigito& c, std::string_view texto) {
  c.SetDocumento(texto);
  c.Calcular();
  return c.DigitoFinal();
}

// The two-digit schemes: the first digit over the first `base` characters,
// the second over those followed by the first digit.
void DoisDigitos(Trabalho& t, size_t base, std::string_view mensagem, std::string_view sufixo) {
  const char d1 = Digito(Calcula(t.calc, std::string_view(t.docto).substr(0, base)));
  t.calc.AcrescentaAoDocumento(d1);
  t.calc.Calcular();
  const char d2 = Digito(t.calc.DigitoFinal());
  t.digito.assign({d1, d2});
  if (t.docto[base] != d1 || t.docto[base + 1] != d2) DigitoDiverge(t, mensagem, sufixo);
}

// One digit over the first `base` characters, compared with the next one.
void UmDigito(Trabalho& t, size_t base, std::string_view mensagem, std::string_view sufixo) {
  const char d = Digito(Calcula(t.calc, std::string_view(t.docto).substr(0, base)));
  t.digito.assign(1, d);
  if (t.docto[base] != d) DigitoDiverge(t, mensagem, sufixo);
}

}  // namespace

bool EhUF(std::string_view uf) {
  static constexpr std::string_view kUFs[] = {
      "AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
      "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO", "EX"};
  return std::find(std::begin(kUFs), std::end(kUFs), uf) != std::end(kUFs);
}

void DigitoDiverge(Trabalho& t, std::string_view mensagem, std::string_view sufixo) {
  t.msg.assign(mensagem);
  if (t.exibeDigito) {
    t.msg.append(sufixo);
    t.msg.append(t.digito);
  }
}

bool TamanhoNumerico(Trabalho& t, size_t n, std::string_view mensagem) {
  if (t.ajustarTamanho) PreencheZerosEsquerda(t.docto, n);
  if (t.docto.size() != n || !EhNumero(t.docto)) {
    t.msg.assign(mensagem);
    return false;
  }
  return true;
}

void RegraCPF(Trabalho& t) {
  if (!TamanhoNumerico(t, 11, "CPF deve ter 11 dígitos. (Apenas números)")) return;
  if (TodosIguais(t.docto)) {
    t.msg.assign("CPF inválido !");
    return;
  }
  // Weights 2..11 from the right; the current multiplier is the caller's.
  t.calc.SetMultiplicadorInicial(2);
  t.calc.SetMultiplicadorFinal(11);
  t.calc.SetFormulaDigito(frModulo11);
  DoisDigitos(t, 9, "CPF inválido.", ".. Dígito calculado: ");
}

void RegraCNPJ(Trabalho& t) {
  if (t.ajustarTamanho) PreencheZerosEsquerda(t.docto, 14);
  // Since July 2026 the first twelve characters may be capital letters; the
  // two check digits are always digits.
  const std::string& d = t.docto;
  bool forma = d.size() == 14 && EhDigito(d[12]) && EhDigito(d[13]);
  for (size_t i = 0; forma && i < 12; ++i) forma = EhDigito(d[i]) || EhLetraMaiuscula(d[i]);
  if (!forma) {
    t.msg.assign("CNPJ deve ter 14 dígitos. (Apenas números)");
    return;
  }
  if (d == "00000000000000") {
    t.msg.assign("CNPJ inválido.");
    return;
  }
  t.calc.CalculoPadrao();
  t.calc.SetAceitaLetras(true);
  DoisDigitos(t, 12, "CNPJ inválido.", ".. Digito calculado: ");
  t.calc.SetAceitaLetras(false);
}

void RegraUF(Trabalho& t) {
  if (!EhUF(t.docto)) t.msg.assign("UF inválido: ").append(t.docto);
}

void RegraNumCheque(Trabalho& t) {
  if (!EhNumero(t.docto)) {
    t.msg.assign("Digite apenas os números do Cheque");
    return;
  }
  t.calc.CalculoPadrao();
  UmDigito(t, t.docto.size() - 1, "Número de Cheque inválido.", ".. Dígito correto: ");
}

void RegraPIS(Trabalho& t) {
  if (!TamanhoNumerico(t, 11, "PIS deve ter 11 dígitos. (Apenas números)")) return;
  t.calc.CalculoPadrao();
  t.calc.SetFormulaDigito(frModulo10PIS);
  UmDigito(t, 10, "PIS inválido.", ".. Dígito calculado: ");
}

void RegraSuframa(Trabalho& t) {
  if (t.docto.size() <= 8 || !EhNumero(t.docto)) {
    t.msg.assign("Código SUFRAMA deve ter no mínimo 9 dígitos. (Apenas números)");
    return;
  }
  t.calc.CalculoPadrao();
  UmDigito(t, 8, "Número SUFRAMA inválido.", " Dígito calculado: ");
}

void RegraCartaoCredito(Trabalho& t) {
  if (!EhNumero(t.docto)) {
    t.msg.assign("Cartão deve ter apenas Números");
    return;
  }
  // Luhn: the weights 2, 1, 2, ... start on the digit just left of the check
  // digit, so that cards of odd length (15-digit ones) are weighed right too;
  // for even lengths this is weight 2 on the first character.
  const size_t n = t.docto.size() - 1;
  int soma = 0;
  for (size_t i = 0; i < n; ++i) {
    const int peso = ((n - i) % 2 == 1) ? 2 : 1;
    const int p = (t.docto[i] - '0') * peso;
    soma += p / 10 + p % 10;
  }
  t.digito.assign(1, Digito((10 - soma % 10) % 10));
  if (t.docto[n] != t.digito[0]) {
    DigitoDiverge(t, "Numero do Cartão Inválido.", ".. Dígito calculado: ");
  }
}

void RegraRenavam(Trabalho& t) {
  if (!TamanhoNumerico(t, 11, "RENAVAM deve ter 11 dígitos. (Apenas números)")) return;
  static constexpr std::string_view kPesos = "3298765432";
  int soma = 0;
  for (size_t i = 0; i < kPesos.size(); ++i) soma += (t.docto[i] - '0') * (kPesos[i] - '0');
  int d = (soma * 10) % 11;
  if (d == 10) d = 0;
  t.digito.assign(1, Digito(d));
  if (t.docto[10] != t.digito[0]) {
    DigitoDiverge(t, "RENAVAM inválido.", ".. Dígito calculado: ");
  }
}

void RegraCNH(Trabalho& t) {
  if (t.docto.size() != 11 || !EhNumero(t.docto)) {
    t.msg.assign("C.N.H. deve ter 11 dígitos. (Apenas números)");
    return;
  }
  if (TodosIguais(t.docto)) {
    t.msg.assign("C.N.H. não deve conter números repetidos !");
    return;
  }
  int soma = 0;
  for (int i = 0; i < 9; ++i) soma += (t.docto[i] - '0') * (9 - i);
  int r = soma % 11;
  // A remainder of exactly 10 gives digit 0 and takes 2 off the second digit.
  const int desconto = r == 10 ? 2 : 0;
  const int d1 = r >= 10 ? 0 : r;
  soma = 0;
  for (int i = 0; i < 9; ++i) soma += (t.docto[i] - '0') * (i + 1);
  int d2 = soma % 11 - desconto;
  if (d2 < 0) d2 += 11;
  if (d2 >= 10) d2 = 0;
  t.digito.assign({Digito(d1), Digito(d2)});
  if (t.docto[9] != t.digito[0] || t.docto[10] != t.digito[1]) t.msg.assign("C.N.H. Inválida !!");
}

}  // namespace kurno::validador
