#pragma once
// A file dialog's filter text, "description|pattern|description|pattern",
// cut into its entries. No toolkit here: each dialog builds its own filter
// list from the entries.
#include <string>
#include <string_view>
#include <vector>

namespace kurno {

struct EntradaFiltro {
  std::string descricao;
  std::vector<std::string> mascaras;  // the pattern cut at ";", blanks trimmed, empties dropped
  bool operator==(const EntradaFiltro&) const = default;
};

// The entries in order. A description without its pattern (an odd count)
// gets "*"; an entry with no mask left is kept all the same, so the
// entries' positions stay those of the text.
std::vector<EntradaFiltro> LeFiltro(std::string_view filtro);

// The entry as a name filter of the form "description (mask mask)": the
// description alone when it already ends with exactly those masks in
// parentheses, as the system's own filters do.
std::string RotuloComMascaras(const EntradaFiltro& e);

}  // namespace kurno
