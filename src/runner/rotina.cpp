#include "runner/rotina.h"

#include "platform/ascii.h"
#include "runner/comandos.h"

namespace kurno {

TTipoRotina IdentificaRotina(std::string_view texto) {
  for (const Comando& c : kComandos) {
    // Words are upper case; only ASCII letters of the text are folded.
    if (ascii::EqualsNoCase(c.palavra, texto)) return c.tipo;
  }
  return TTipoRotina::trNulo;
}

}  // namespace kurno
