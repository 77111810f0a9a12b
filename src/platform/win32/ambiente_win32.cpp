/*
 * Help text listing the environment variables read on Windows, each with its meaning and default.
 */
#include "platform/ambiente.h"

namespace kurno {

std::string_view TextoVariaveisAmbiente() {
  return "  KURNEX_TEMP_DIR   pasta no lugar de C:\\Temp (padrão C:\\Temp)\n"
         "  KURNO_CODEPAGE    página de código ANSI dos arquivos (padrão: a do sistema)\n"
         "  KURNEX_UI         console para não mostrar janelas (padrão: janelas)\n";
}

}  // namespace kurno
