/*
 * Turns a filter text into the list the common file dialogs take: each entry from LeFiltro becomes
 * a description and a ";"-joined pattern, each ended by a NUL.
 */
#include "ui/win32/filtro_win32.h"

#include "platform/win32/wide.h"
#include "ui/filtro.h"

namespace kurno::winui {

std::wstring FiltroDoDialogo(std::string_view filtro) {
  std::wstring r;
  for (const EntradaFiltro& e : LeFiltro(filtro)) {
    std::string padrao;
    for (const auto& m : e.mascaras) padrao += (padrao.empty() ? "" : ";") + m;
    if (padrao.empty()) padrao = "*";
    r += win32::Widen(e.descricao.empty() ? padrao : e.descricao);
    r += L'\0';
    r += win32::Widen(padrao);
    r += L'\0';
  }
  // The extra NUL after the last pattern ends the list, and a text with no entries stays empty.
  if (!r.empty()) r += L'\0';
  return r;
}

}  // namespace kurno::winui
