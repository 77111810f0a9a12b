#pragma once
// The folder browser and the open and save dialogs in Qt. Qt's own file
// dialog, not the desktop's native one: the same on every desktop, and
// tests can drive it by its widgets' names.
#include <string>

#include "platform/ui.h"

namespace kurno::qtui {

// Object names the dialogs carry.
inline constexpr const char* kNomePasta = "TShBrowse";
inline constexpr const char* kNomeAbrir = "OpenDialog";
inline constexpr const char* kNomeSalvar = "SaveDialog";

bool MostraPasta(PedidoPasta& pedido, std::string& folder);
bool MostraAbrir(PedidoArquivo& pedido);
bool MostraSalvar(PedidoArquivo& pedido);

}  // namespace kurno::qtui
