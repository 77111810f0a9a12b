#pragma once
#include "runner/contexto.h"

// The file commands: existence, rename, copy, delete, and the test wait.
namespace kurno::comandos {

// FEX: True when field 1 names an existing file (a folder is not one).
Resultado FEX(const Contexto& ctx);
// FEX, direct mode: answers "S" or "N" for argument 2.
void FEXDireto(const Contexto& ctx);

// REN: moves field 1 to the name in field 2, never replacing; "Falta
// Parâmetros" when either is empty.
Resultado REN(const Contexto& ctx);
// REN, direct mode: arguments 2 and 3, through the ANSI code page.
void RENDireto(const Contexto& ctx);

// COP: the already-in-place check, then up to 31 copies 5 s apart until one
// succeeds and the destination is there.
Resultado COP(const Contexto& ctx);
// COP, direct mode: one copy of argument 2 to argument 3, no check.
void COPDireto(const Contexto& ctx);
// COPS: the already-in-place check and one copy.
Resultado COPS(const Contexto& ctx);
// COPM: waits up to 21 × 500 ms for the source, copies it, then up to
// 31 × 5 s for the copy to be done.
Resultado COPM(const Contexto& ctx);

// DELT: the silent delete, then up to 30 checks 1 s apart until the path is
// gone. An error is shown and gives False.
Resultado DELT(const Contexto& ctx);
// DELT, direct mode: the silent delete of argument 2, no wait.
void DELTDireto(const Contexto& ctx);

// TESTE: 15 s while window messages keep flowing; True.
Resultado TESTE(const Contexto& ctx);

}  // namespace kurno::comandos
