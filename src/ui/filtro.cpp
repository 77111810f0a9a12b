/*
 * Cuts a filter text into entries of description and masks, and builds each entry's name-filter
 * label from them.
 */
#include "ui/filtro.h"

#include "platform/ascii.h"

namespace kurno {
namespace {

std::vector<std::string_view> Corta(std::string_view s, char sep) {
  std::vector<std::string_view> r;
  size_t inicio = 0;
  for (;;) {
    const size_t p = s.find(sep, inicio);
    // When no separator is left, p - inicio is so large that substr takes the rest, so the text
    // always yields at least one piece.
    r.push_back(s.substr(inicio, p - inicio));
    if (p == std::string_view::npos) return r;
    inicio = p + 1;
  }
}

}  // namespace

std::vector<EntradaFiltro> LeFiltro(std::string_view filtro) {
  std::vector<EntradaFiltro> r;
  if (filtro.empty()) return r;
  const auto partes = Corta(filtro, '|');
  for (size_t i = 0; i < partes.size(); i += 2) {
    EntradaFiltro e;
    e.descricao = std::string(partes[i]);
    const std::string_view padrao = i + 1 < partes.size() ? partes[i + 1] : "*";
    for (std::string_view m : Corta(padrao, ';')) {
      m = ascii::Trim(m);
      if (!m.empty()) e.mascaras.emplace_back(m);
    }
    r.push_back(std::move(e));
  }
  return r;
}

std::string RotuloComMascaras(const EntradaFiltro& e) {
  std::string mascaras;
  for (const auto& m : e.mascaras) mascaras += (mascaras.empty() ? "" : " ") + m;
  const std::string fim = "(" + mascaras + ")";
  const std::string_view d = ascii::TrimRight(e.descricao);
  // "Texto (*.txt *.log)" stays as it is; "Texto" becomes "Texto (*.txt *.log)".
  if (d.size() >= fim.size() && d.substr(d.size() - fim.size()) == fim) return std::string(d);
  return e.descricao + " " + fim;
}

}  // namespace kurno
