#pragma once
// Opening the windowed implementation of the UI service, a library beside
// the program (Qt on Linux, Win32 on Windows), only when something is first
// shown.
#include <memory>
#include <string>

#include "platform/result.h"
#include "platform/ui.h"
#include "platform/ui_plugin_abi.h"

namespace kurno {

// The library's path: beside the running program.
std::string CaminhoUiPlugin();

// Why the library cannot be used for KURNEX_UI's value `escolha` (neither
// empty nor "console") on this platform: a value this platform does not
// know, or no display to show anything on; empty when it can be tried.
std::string PorQueSemJanelas(const std::string& escolha);

// Opens the library at `caminho` and finds its factory (per platform).
Result<KurnoUiAbre> AbreFabricaUi(const std::string& caminho);

// Opens the library, starts its toolkit and wraps its table as a UI service.
// Fails with the reason when the library is missing or broken, or when its
// toolkit cannot start (no display).
Result<std::unique_ptr<IUiService>> CarregaUiPlugin(const std::string& caminho);

}  // namespace kurno
