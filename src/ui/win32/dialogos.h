#pragma once
// The shell's folder browser and the common open and save dialogs.
#include <string>

#include "platform/ui.h"

namespace kurno::winui {

bool MostraPasta(PedidoPasta& pedido, std::string& folder);
bool MostraAbrir(PedidoArquivo& pedido);
bool MostraSalvar(PedidoArquivo& pedido);

}  // namespace kurno::winui
