#pragma once
#include "runner/contexto.h"

// The state registration check.
namespace kurno::comandos {

// VIE: True when field 1 is a valid state registration of the unit in
// field 2; an error of the validator counts as invalid.
Resultado VIE(const Contexto& ctx);
// VIE, direct mode: answers "S" or "N" for arguments 2 and 3.
void VIEDireto(const Contexto& ctx);

}  // namespace kurno::comandos
