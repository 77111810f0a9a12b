#pragma once
#include "runner/contexto.h"

// The version query of a program file.
namespace kurno::comandos {

// VERS (GetVersionEXE): writes the file version of the program in field 2 as
// "Versao_exe" in section "APP" of field 1 + "Version.InI".
Resultado VERS(const Contexto& ctx);

}  // namespace kurno::comandos
