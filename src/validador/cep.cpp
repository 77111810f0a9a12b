/*
 * Checks a CEP against the per-state ranges and formats one for display. RegraCEP requires eight
 * digits and an optional UF in the complement, which it trims. It then parses the CEP into a
 * number and finds the first range that contains it. The CEP is accepted when a range is found and
 * either no UF was given or the range's UF matches.
 */
#include <cstdint>

#include "platform/ascii.h"
#include "validador/regras.h"
#include "validador/texto.h"

// CEP postal codes: eight digits inside the ranges the postal service gives
// each state.
namespace kurno::validador {
namespace {

struct FaixaCEP {
  uint32_t de;
  uint32_t ate;
  std::string_view uf;
};

// Tried in this order; the first range holding the CEP decides.
constexpr FaixaCEP kFaixas[] = {
    {1000000, 19999999, "SP"},  {20000000, 28999999, "RJ"}, {29000000, 29999999, "ES"},
    {30000000, 39999999, "MG"}, {40000000, 48999999, "BA"}, {49000000, 49999999, "SE"},
    {50000000, 56999999, "PE"}, {57000000, 57999999, "AL"}, {58000000, 58999999, "PB"},
    {59000000, 59999999, "RN"}, {60000000, 63999999, "CE"}, {64000000, 64999999, "PI"},
    {65000000, 65999999, "MA"}, {66000000, 68899999, "PA"}, {68900000, 68999999, "AP"},
    {69000000, 69299999, "AM"}, {69300000, 69399999, "RR"}, {69400000, 69899999, "AM"},
    {69900000, 69999999, "AC"}, {70000000, 72799999, "DF"}, {72800000, 72999999, "GO"},
    {73000000, 73699999, "DF"}, {73700000, 76799999, "GO"}, {77000000, 77999999, "TO"},
    {78000000, 78899999, "MT"}, {76800000, 76999999, "RO"}, {79000000, 79999999, "MS"},
    {80000000, 87999999, "PR"}, {88000000, 89999999, "SC"}, {90000000, 99999999, "RS"},
};

// Expects only digits, which RegraCEP has already checked; eight digits (at most 99999999) fit in
// uint32_t. Example: "01310100" becomes 1310100, which falls in the SP range.
const FaixaCEP* FaixaDe(std::string_view cep) {
  uint32_t v = 0;
  for (char c : cep) v = v * 10 + static_cast<uint32_t>(c - '0');
  for (const FaixaCEP& f : kFaixas) {
    if (v >= f.de && v <= f.ate) return &f;
  }
  return nullptr;
}

}  // namespace

void RegraCEP(Trabalho& t) {
  if (!TamanhoNumerico(t, 8, "CEP deve ter 8 dígitos. (Apenas números)")) return;
  t.complemento.assign(ascii::Trim(t.complemento));
  const std::string& uf = t.complemento;
  if (!uf.empty() && !EhUF(uf)) {
    t.msg.assign("UF inválido: ").append(uf);
    return;
  }
  const FaixaCEP* f = FaixaDe(t.docto);
  // With no UF, any listed range is enough; with a UF, the matching range must belong to it.
  if (f && (uf.empty() || f->uf == uf)) return;
  if (uf.empty()) {
    t.msg.assign("CEP inválido !");
  } else {
    t.msg.assign("CEP inválido para ").append(uf).append(" !");
  }
}

// Up to five digits are treated as the five-digit prefix: "123" becomes "00123000", shown as
// "00123-000". Six or seven digits are zero-padded to eight: "1234567" is shown as "01234-567".
std::string FormataCEP(std::string_view docto) {
  std::string n = SomenteNumeros(docto);
  if (n.size() < 5) n = CompletarEsquerda(n, 5, '0');
  n = n.size() == 5 ? n + "000" : CompletarEsquerda(n, 8, '0');
  return n.insert(5, 1, '-');
}

}  // namespace kurno::validador
