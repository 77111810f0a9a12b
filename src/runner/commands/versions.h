#pragma once
#include "runner/contexto.h"

// The version query of a program file and the state registration check.
namespace kurno::comandos {

// VERS (GetVersionEXE): writes the file version of the program in field 2 as
// "Versao_exe" in section "APP" of field 1 + "Version.InI".
bool VERS(Contexto& ctx);

// VIE: True when field 1 is a valid state registration of the unit in
// field 2; any error of the validator counts as invalid.
bool VIE(Contexto& ctx);
// VIE, direct mode: answers "S" or "N" for arguments 2 and 3.
void VIEDireto(Contexto& ctx);

}  // namespace kurno::comandos
