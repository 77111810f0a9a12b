#pragma once
#include "runner/contexto.h"

// The file commands: existence, and (to come) rename, copy and delete.
namespace kurno::comandos {

// FEX: True when field 1 names an existing file (a folder is not one).
Resultado FEX(const Contexto& ctx);
// FEX, direct mode: answers "S" or "N" for argument 2.
void FEXDireto(const Contexto& ctx);

}  // namespace kurno::comandos
