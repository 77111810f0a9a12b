/*
 * Returns the help text listing the environment variables the program reads, each with what it
 * sets and its default.
 */
#include "platform/ambiente.h"

namespace kurno {

std::string_view TextoVariaveisAmbiente() {
  return "  KURNEX_TEMP_DIR   pasta que faz as vezes de C:\\Temp (padrão /tmp/kurnex)\n"
         "  KURNO_CODEPAGE    página de código ANSI dos arquivos (padrão 1252)\n"
         "  KURNEX_UI         console ou qt (padrão: qt quando há tela)\n";
}

}  // namespace kurno
