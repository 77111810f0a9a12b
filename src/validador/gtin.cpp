#include <cstdio>

#include "validador/gs1.h"
#include "validador/regras.h"
#include "validador/texto.h"

// GTIN bar codes (GTIN-8, -12, -13 and -14) and their GS1 prefix.
namespace kurno::validador {

void RegraGTIN(Trabalho& t) {
  const std::string& d = t.docto;
  if (!EhNumero(d)) {
    t.msg.assign("Código GTIN inválido, o código GTIN deve conter somente números.");
    return;
  }
  const size_t n = d.size();
  if (n != 8 && n != 12 && n != 13 && n != 14) {
    t.msg.assign("Código GTIN inválido, o código GTIN deve ter 8, 12, 13 ou 14 caracteres.");
    return;
  }
  // GS1 check digit: weights 3 and 1 alternating from the rightmost data
  // digit, which weighs 3; leading zeros weigh nothing.
  int soma = 0;
  for (size_t i = 0; i + 1 < n; ++i) {
    const size_t daDireita = n - 2 - i;
    soma += (d[i] - '0') * (daDireita % 2 == 0 ? 3 : 1);
  }
  const int digito = (10 - soma % 10) % 10;
  t.digito.assign(1, static_cast<char>('0' + digito));
  if (d[n - 1] != t.digito[0]) DigitoDiverge(t, "Código GTIN inválido.", " Dígito calculado: ");
}

void RegraPrefixoGTIN(Trabalho& t) {
  RegraGTIN(t);
  if (!t.msg.empty()) return;
  // The cleaned text, which passed the GTIN rule and so holds 8 to 14 digits.
  const std::string d = CompletarEsquerda(t.docto, 14, '0');
  const bool gtin8 = d.compare(0, 6, "000000") == 0;
  const std::string_view p = std::string_view(d).substr(gtin8 ? 6 : 1, 3);
  const int prefixo = (p[0] - '0') * 100 + (p[1] - '0') * 10 + (p[2] - '0');
  if (prefixo == 0) {
    t.msg.assign("Prefixo do código GTIN inválido!");
    return;
  }
  for (const FaixaGS1& f : FaixasGS1()) {
    if (prefixo >= f.de && prefixo <= f.ate) return;
  }
  t.msg.assign("Prefixo \"")
      .append(std::to_string(prefixo))
      .append("\" do GTIN \"")
      .append(t.documento)
      .append("\" informado inválido");
}

}  // namespace kurno::validador
