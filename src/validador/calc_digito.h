#pragma once
#include <string>
#include <string_view>

namespace kurno::validador {

enum TCalcDigFormula { frModulo11, frModulo10PIS, frModulo10 };

// Weighted-modulus check-digit calculator: the digits of `Documento` are
// weighed from the right with multipliers that run from the initial to the
// final one and start again.
class TCalcDigito {
 public:
  const std::string& Documento() const { return documento_; }
  void SetDocumento(std::string_view d) { documento_.assign(d); }
  // Appends one character to Documento (the second digit of the two-digit
  // schemes is computed over the text followed by the first).
  void AcrescentaAoDocumento(char c) { documento_.push_back(c); }
  int MultiplicadorInicial() const { return multInicial_; }
  void SetMultiplicadorInicial(int v) { multInicial_ = v; }
  int MultiplicadorFinal() const { return multFinal_; }
  void SetMultiplicadorFinal(int v) { multFinal_ = v; }
  int MultiplicadorAtual() const { return multAtual_; }
  void SetMultiplicadorAtual(int v) { multAtual_ = v; }
  TCalcDigFormula FormulaDigito() const { return formula_; }
  void SetFormulaDigito(TCalcDigFormula f) { formula_ = f; }
  // When set, the capital letters count as their ASCII code minus 48 ("A" is
  // 17), as in the alphanumeric CNPJ; otherwise a non-digit counts 0.
  bool AceitaLetras() const { return aceitaLetras_; }
  void SetAceitaLetras(bool v) { aceitaLetras_ = v; }

  int SomaDigitos() const { return soma_; }
  int ModuloFinal() const { return modulo_; }
  int DigitoFinal() const { return digito_; }

  void Calcular();
  // Back to weights 2..9, modulus 11.
  void CalculoPadrao();

 private:
  std::string documento_;
  int multInicial_ = 2;
  int multFinal_ = 9;
  int multAtual_ = 0;
  TCalcDigFormula formula_ = frModulo11;
  bool aceitaLetras_ = false;
  int soma_ = 0;
  int modulo_ = 0;
  int digito_ = 0;
};

}  // namespace kurno::validador
