#include "validador/calc_digito.h"

#include "validador/texto.h"

namespace kurno::validador {

void TCalcDigito::Calcular() {
  soma_ = 0;
  modulo_ = 0;
  digito_ = 0;
  const bool crescente = multFinal_ >= multInicial_;
  int mult = (multAtual_ >= multInicial_ && multAtual_ <= multFinal_) ? multAtual_ : multInicial_;
  // Sums stay far below the int range for any sane length; the long long
  // accumulator keeps a megabyte of digits with odd multipliers defined too.
  long long soma = 0;
  const char* d = documento_.data();
  if (formula_ != frModulo10 && crescente) {
    // The common case (CPF, CNPJ, PIS and the like), kept tight: this loop
    // is the hot path of every check. "A".."Z" are 17..42 above "0".
    for (size_t i = documento_.size(); i-- > 0;) {
      auto valor = static_cast<unsigned>(d[i] - '0');
      if (valor > 9) valor = (aceitaLetras_ && valor >= 17 && valor <= 42) ? valor : 0;
      soma += static_cast<long long>(valor) * mult;
      mult = mult >= multFinal_ ? multInicial_ : mult + 1;
    }
  } else {
    for (size_t i = documento_.size(); i-- > 0;) {
      const char c = d[i];
      auto valor = static_cast<unsigned>(c - '0');
      if (valor > 9) valor = (aceitaLetras_ && EhLetraMaiuscula(c)) ? valor : 0;
      long long produto = static_cast<long long>(valor) * mult;
      if (formula_ == frModulo10 && produto > 9) {
        // The sum of its first two decimal digits.
        long long p = produto;
        while (p >= 100) p /= 10;
        produto = p / 10 + p % 10;
      }
      soma += produto;
      if (crescente) {
        mult = mult >= multFinal_ ? multInicial_ : mult + 1;
      } else {
        mult = mult <= multFinal_ ? multInicial_ : mult - 1;
      }
    }
  }
  long long r = 0;
  switch (formula_) {
    case frModulo11:
      r = soma % 11;
      digito_ = r < 2 ? 0 : static_cast<int>(11 - r);
      break;
    case frModulo10PIS:
      r = soma % 11;
      digito_ = static_cast<int>(11 - r);
      if (digito_ >= 10) digito_ = 0;
      break;
    case frModulo10:
      r = soma % 10;
      digito_ = static_cast<int>(10 - r);
      if (digito_ == 10) digito_ = 0;
      break;
  }
  soma_ = static_cast<int>(soma);
  modulo_ = static_cast<int>(r);
}

void TCalcDigito::CalculoPadrao() {
  multInicial_ = 2;
  multFinal_ = 9;
  multAtual_ = 0;
  formula_ = frModulo11;
  aceitaLetras_ = false;
}

}  // namespace kurno::validador
