#include "validador/ie_layout.h"

namespace kurno::validador {
namespace {

constexpr uint16_t kDigitos = 0x3FF;

constexpr uint16_t Bit(char c) {
  return c == 'P' ? kAceitaP : (c >= '0' && c <= '9') ? uint16_t(1u << (c - '0')) : 0;
}

// One token of the pattern notation: n (any digit), X and Y (the check
// digits), {a,b,c} (one of the listed digits), [a-b] (a digit in the range),
// or a single character that must be there.
constexpr TokenIE Token(std::string_view s) {
  if (s == "n") return {kDigitos, 0, "0-9"};
  if (s == "X") return {kDigitos, 1, "DVX"};
  if (s == "Y") return {kDigitos, 2, "DVY"};
  if (s.front() == '{') {
    const std::string_view lista = s.substr(1, s.size() - 2);
    uint16_t bits = 0;
    for (char c : lista) bits |= Bit(c);
    return {bits, 0, lista};
  }
  if (s.front() == '[') {
    const std::string_view faixa = s.substr(1, s.size() - 2);
    uint16_t bits = 0;
    for (char c = faixa[0]; c <= faixa[2]; ++c) bits |= Bit(c);
    return {bits, 0, faixa};
  }
  return {Bit(s[0]), 0, s};
}

// A layout row; the pattern is written from the first character to the last.
constexpr LayoutIE L(std::string_view uf, QuandoIE quando, std::string_view padrao,
                     DigitoIE dv1 = {}, DigitoIE dv2 = {0, 11, 0}, uint8_t valor10 = 0,
                     uint8_t valor11 = 0, uint8_t completaDe = 0, uint8_t completaAte = 0,
                     std::string_view segundoModulo10 = {}) {
  std::array<std::string_view, 14> partes{};
  size_t n = 0;
  for (size_t i = 0; i < padrao.size();) {
    size_t fim = padrao.find(' ', i);
    if (fim == std::string_view::npos) fim = padrao.size();
    partes[n++] = padrao.substr(i, fim - i);
    i = fim + 1;
  }
  LayoutIE l;
  l.uf = uf;
  l.quando = quando;
  l.tamanho = static_cast<uint8_t>(n);
  for (size_t k = 0; k < n; ++k) l.tokens[n - 1 - k] = Token(partes[k]);
  l.dv1 = dv1;
  l.dv2 = dv2;
  l.valor10 = valor10;
  l.valor11 = valor11;
  l.completaDe = completaDe;
  l.completaAte = completaAte;
  l.segundoModulo10 = segundoModulo10;
  return l;
}

// The same, for a row that only adds valid registrations to a unit.
constexpr LayoutIE Acrescimo(LayoutIE l) {
  l.acrescimo = true;
  return l;
}

constexpr QuandoIE kSempre{};
constexpr QuandoIE Com(uint8_t tamanho) {
  return {tamanho, 0};
}
constexpr QuandoIE Inicio(char c) {
  return {0, c};
}
constexpr QuandoIE Com(uint8_t tamanho, char c) {
  return {tamanho, c};
}

constexpr DigitoIE D(uint8_t ops, uint8_t modulo, uint8_t linha) {
  return {ops, modulo, linha};
}
constexpr uint8_t BD = opB | opD;
constexpr uint8_t CE = opC | opE;
constexpr uint8_t AE = opA | opE;

// Within a unit, the rows of each kind (classic, added) are tried in this
// order and the first whose condition holds applies. An added row names its
// source.
constexpr LayoutIE kLayouts[] = {
    L("AC", Com(9), "0 1 n n n n n n X"),
    L("AC", Com(13), "0 1 n n n n n n n n n X Y", D(opE, 11, 2), D(opE, 11, 1)),
    L("AL", kSempre, "2 4 n n n n n n X", D(BD, 11, 1)),
    L("AP", Com(9), "0 3 n n n n n n X", D(CE, 11, 1)),
    L("AM", kSempre, "n n n n n n n n X"),
    L("BA", kSempre, "n n n n n n n Y X", D(opE, 11, 2), D(opE, 11, 3), 0, 0, 1, 8, "0123458"),
    L("CE", kSempre, "0 n n n n n n n X"),
    L("DF", kSempre, "0 7 n n n n n n n n n X Y", D(opE, 11, 2), D(opE, 11, 1)),
    // Prefix 08 (the DF revenue office's series issued since September 2020)
    // and 09 (the series it announced next).
    Acrescimo(L("DF", kSempre, "0 {8,9} n n n n n n n n n X Y", D(opE, 11, 2), D(opE, 11, 1))),
    L("ES", kSempre, "n n n n n n n n X"),
    L("GO", Com(9), "1 {0,1,5} n n n n n n X"),
    // Prefixes 20 to 29, issued since January 2023: Goiás normative
    // instruction 1535/2022; SINTEGRA's GO page.
    Acrescimo(L("GO", Com(9, '2'), "2 n n n n n n n X")),
    L("MA", kSempre, "1 2 n n n n n n X"),
    L("MT", kSempre, "n n n n n n n n n n X", {}, {0, 11, 0}, 0, 0, 9, 9),
    // The official MT form is 10 + 1 digits and users drop leading zeros, so
    // a text of 8 or 10 digits is padded to 11 as well.
    Acrescimo(L("MT", kSempre, "n n n n n n n n n n X", {}, {0, 11, 0}, 0, 0, 8, 10)),
    L("MS", kSempre, "2 8 n n n n n n X"),
    L("MG", kSempre, "n n n n n n n n n n n X Y", D(AE, 10, 10), D(opE, 11, 11)),
    L("PA", kSempre, "1 5 n n n n n n X"),
    // Prefixes 75 to 79, issued since 7 October 2024: SINTEGRA's PA page.
    Acrescimo(L("PA", Inicio('7'), "7 [5-9] n n n n n n X")),
    L("PB", kSempre, "1 6 n n n n n n X"),
    L("PR", kSempre, "n n n n n n n n X Y", D(opE, 11, 9), D(opE, 11, 8)),
    L("PE", Com(14), "1 8 [1-9] n n n n n n n n n n X", D(opE, 11, 7), {0, 11, 0}, 0, 1),
    L("PE", Com(9), "n n n n n n n X Y", D(opE, 11, 14), D(opE, 11, 7)),
    L("PI", kSempre, "1 9 n n n n n n X"),
    L("RJ", kSempre, "{1,7,8,9} n n n n n n X", D(opE, 11, 8)),
    L("RN", Com(9), "2 0 n n n n n n X", D(BD, 11, 1)),
    L("RN", Com(10), "2 0 n n n n n n n X", D(BD, 11, 11)),
    L("RS", kSempre, "[0-4] n n n n n n n n X"),
    // Prefix 800: individual micro-entrepreneurs, registered automatically
    // since October 2024 (RS normative instruction RE 87/2024); prefix 900:
    // RS instruction RE 1/2016.
    Acrescimo(L("RS", Inicio('8'), "8 0 0 n n n n n n X")),
    Acrescimo(L("RS", Inicio('9'), "9 0 0 n n n n n n X")),
    L("RO", Com(9), "[1-9] n n n n n n n X", D(opE, 11, 4), {0, 11, 0}, 0, 1),
    L("RO", Com(14), "n n n n n n n n n n n n n X", {}, {0, 11, 0}, 0, 1),
    L("RR", kSempre, "2 4 n n n n n n X", D(opD, 9, 5)),
    L("SC", kSempre, "n n n n n n n n X"),
    L("SE", kSempre, "n n n n n n n n X"),
    L("SP", Inicio('P'), "P n n n n n n n n X n n n", D(opD, 11, 12)),
    L("SP", kSempre, "n n n n n n n n X n n Y", D(opD, 11, 12), D(opD, 11, 13)),
    L("TO", Com(11), "2 9 {0,9} {1,2,3,9} n n n n n n X", D(opE, 11, 6)),
    // The legacy 11-digit form fixes only digits 3 and 4; real legacy
    // registrations such as 32034106890 do not start with 29.
    Acrescimo(L("TO", Com(11), "n n {0,9} {1,2,3,9} n n n n n n X", D(opE, 11, 6))),
    L("TO", kSempre, "n n n n n n n n X"),
};

constexpr FaixaIE kFaixas[] = {
    {"AP", "030170010", "030190229", -1, 1, 0},
    {"AP", "030190230", "999999999", -1, -1, opE},
    {"GO", "101031050", "101199979", 1, -1, 0},
};

constexpr std::array<std::array<uint8_t, 14>, 14> kPesos = {{
    {0, 2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5, 6},
    {0, 0, 2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5},
    {2, 0, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5, 6},
    {0, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0, 0},
    {0, 2, 3, 4, 5, 6, 7, 0, 0, 8, 9, 0, 0, 0},
    {0, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5},
    {0, 2, 3, 4, 5, 6, 7, 2, 3, 4, 5, 6, 7, 8},
    {0, 0, 2, 3, 4, 5, 6, 7, 2, 3, 4, 5, 6, 7},
    {0, 0, 2, 1, 2, 1, 2, 1, 2, 1, 1, 2, 1, 0},
    {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 2, 3, 0},
    {0, 0, 0, 0, 10, 8, 7, 6, 5, 4, 3, 1, 0, 0},
    {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 2, 3, 0, 0},
    {0, 0, 2, 3, 4, 5, 6, 7, 8, 3, 4, 5, 6, 7},
}};

}  // namespace

std::span<const LayoutIE> LayoutsIE() {
  return kLayouts;
}
std::span<const FaixaIE> FaixasIE() {
  return kFaixas;
}
const std::array<uint8_t, 14>& PesosIE(int linha) {
  return kPesos[static_cast<size_t>(linha - 1)];
}

}  // namespace kurno::validador
