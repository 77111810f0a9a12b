#include <cstdio>

#include "platform/ascii.h"
#include "validador/ie_layout.h"
#include "validador/regras.h"
#include "validador/texto.h"

// The state registration (Inscrição Estadual) of the 27 units: the unit's
// layout row gives the length, the characters allowed at each position and
// how the check digits are computed.
namespace kurno::validador {
namespace {

bool Quando(const QuandoIE& q, std::string_view d) {
  return (q.tamanho == 0 || d.size() == q.tamanho) && (q.primeiro == 0 || d[0] == q.primeiro);
}

// The first row of the unit, among the classic or the added ones, whose
// condition holds.
const LayoutIE* EscolheLayout(std::string_view uf, std::string_view d, bool acrescimo) {
  for (const LayoutIE& l : LayoutsIE()) {
    if (l.uf == uf && l.acrescimo == acrescimo && Quando(l.quando, d)) return &l;
  }
  return nullptr;
}

// The parameters a layout row and the unit's ranges give one check.
struct Parametros {
  uint8_t tamanho = 0;
  DigitoIE dv1;
  DigitoIE dv2{0, 11, 0};
  uint8_t valor10 = 0;
  uint8_t valor11 = 0;
  const LayoutIE* layout = nullptr;
};

Parametros Aplica(const LayoutIE* l, std::string_view uf, std::string_view d) {
  Parametros p;
  if (!l) return p;
  p.layout = l;
  p.tamanho = l->tamanho;
  p.dv1 = l->dv1;
  p.dv2 = l->dv2;
  p.valor10 = l->valor10;
  p.valor11 = l->valor11;
  if (d.size() >= 2 && l->segundoModulo10.find(d[1]) != std::string_view::npos) {
    p.dv1.modulo = 10;
    p.dv2.modulo = 10;
  }
  if (d.size() != 9) return p;
  for (const FaixaIE& f : FaixasIE()) {
    if (f.uf != uf || d < f.de || d > f.ate) continue;
    if (f.valor10 >= 0) p.valor10 = static_cast<uint8_t>(f.valor10);
    if (f.valor11 >= 0) p.valor11 = static_cast<uint8_t>(f.valor11);
    if (f.ops != 0) p.dv1.ops = f.ops;
  }
  return p;
}

int CalculaDigito(std::string_view d, const DigitoIE& dv, const Parametros& p) {
  const auto& pesos = PesosIE(dv.linhaPesos);
  long long total = 0;
  long long dezenas = 0;
  const size_t n = d.size() < 14 ? d.size() : 14;
  for (size_t i = 0; i < n; ++i) {
    const char c = d[d.size() - 1 - i];
    if (!EhDigito(c)) continue;
    const int produto = (c - '0') * pesos[i];
    total += produto;
    dezenas += produto / 10;
  }
  if (dv.ops & opA) {
    total += dezenas;
  } else if (dv.ops & opB) {
    total *= 10;
  } else if (dv.ops & opC) {
    total += 5 + 4 * p.valor11;
  }
  const int resto = static_cast<int>(total % dv.modulo);
  int digito = (dv.ops & opE) ? dv.modulo - resto : resto;
  if (digito == 10) digito = p.valor10;
  if (digito == 11) digito = p.valor11;
  return digito;
}

bool CaracteresValidos(std::string_view d) {
  if (d.size() < 2 || !(EhDigito(d[0]) || d[0] == 'P')) return false;
  for (size_t i = 1; i < d.size(); ++i) {
    if (!EhDigito(d[i])) return false;
  }
  return true;
}

void MsgTamanho(std::string& msg, int esperado, size_t digitados) {
  char buf[160];
  std::snprintf(buf, sizeof buf,
                "Tamanho Inválido, esperado %d caracteres, foram digitados somente %zu "
                "caracteres, verique",
                esperado, digitados);
  msg.assign(buf);
}

// Checks the characters against the layout's tokens; records the digits found
// at the check-digit positions.
bool ConfereTokens(Trabalho& t, const LayoutIE& l, char& dvx, char& dvy) {
  const std::string& d = t.docto;
  for (size_t i = l.tamanho; i-- > 0;) {
    const TokenIE& tk = l.tokens[i];
    const char c = d[d.size() - 1 - i];
    const uint16_t bit = c == 'P' ? kAceitaP : EhDigito(c) ? uint16_t(1u << (c - '0')) : 0;
    if ((tk.aceita & bit) == 0) {
      t.msg.assign("Dígito ")
          .append(std::to_string(l.tamanho - i))
          .append(" deveria ser ")
          .append(tk.texto)
          .append(" ");
      return false;
    }
    if (tk.dv == 1) dvx = c;
    if (tk.dv == 2) dvy = c;
  }
  return true;
}

bool ConfereDigito(Trabalho& t, const DigitoIE& dv, const Parametros& p, char esperado) {
  const int d = CalculaDigito(t.docto, dv, p);
  t.digito.assign(std::to_string(d));
  if (t.digito.size() == 1 && t.digito[0] == esperado) return true;
  DigitoDiverge(t, "Dígito verificador inválido.", ".. Calculado: ");
  return false;
}

void ConfereLayout(Trabalho& t, const LayoutIE* l) {
  std::string& d = t.docto;
  if (l && d.size() >= l->completaDe && d.size() <= l->completaAte) {
    PreencheZerosEsquerda(d, l->tamanho);
  }
  const Parametros p = Aplica(l, t.complemento, d);
  // Padding never cuts a longer text: an extra digit must fail on length.
  if (t.ajustarTamanho && p.tamanho > 0) PreencheZerosEsquerda(d, p.tamanho);
  if (p.tamanho == 0 || d.size() != p.tamanho) {
    MsgTamanho(t.msg, p.tamanho, d.size());
    return;
  }
  char dvx = 0;
  char dvy = 0;
  if (!ConfereTokens(t, *p.layout, dvx, dvy)) return;
  if (!ConfereDigito(t, p.dv1, p, dvx)) return;
  if (p.dv2.linhaPesos != 0) ConfereDigito(t, p.dv2, p, dvy);
}

}  // namespace

void RegraInscEst(Trabalho& t) {
  if (ascii::Trim(t.docto) == "ISENTO") return;
  if (t.complemento.empty()) {
    t.msg.assign("Informe a UF no campo Complemento");
    return;
  }
  if (!EhUF(t.complemento)) {
    t.msg.assign("UF inválido: ").append(t.complemento);
    return;
  }
  if (!CaracteresValidos(t.docto)) {
    t.msg.assign("Caracteres inválidos na Inscrição Estadual");
    return;
  }
  // An added row may only accept: when it does not, the text, the digit and
  // the message are those of the classic row, as if the added row were not
  // there. The classic row is chosen on the text as it came (before any
  // padding the added row applied), so a registration given without its
  // leading zero and AjustarTamanho still meets its own row.
  if (const LayoutIE* extra = EscolheLayout(t.complemento, t.docto, true)) {
    const std::string docto = t.docto;
    ConfereLayout(t, extra);
    if (t.msg.empty()) return;
    t.docto = docto;
    t.digito.clear();
    t.msg.clear();
  }
  ConfereLayout(t, EscolheLayout(t.complemento, t.docto, false));
  if (!t.msg.empty()) {
    t.msg.insert(0, "Insc.Estadual inválida para " + t.complemento + " ");
  }
}

}  // namespace kurno::validador
