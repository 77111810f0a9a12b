#pragma once
// A filter text, "description|pattern|...", as the common file dialogs take
// it: each description and pattern ended by a NUL, the list by a second one.
#include <string>
#include <string_view>

namespace kurno::winui {

// The entries in order, their masks joined by ";". A NUL would end the list
// early, so an empty description shows its pattern and an empty pattern
// becomes "*". An empty text gives no filter at all (an empty result).
std::wstring FiltroDoDialogo(std::string_view filtro);

}  // namespace kurno::winui
