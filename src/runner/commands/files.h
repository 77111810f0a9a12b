#pragma once
#include "runner/contexto.h"

// File existence, and the answer file through which direct mode answers
// yes-or-no questions.
namespace kurno::comandos {

// FEX: True when field 1 names an existing file (a folder is not one).
bool FEX(Contexto& ctx);
// FEX, direct mode: answers "S" or "N" for argument 2.
void FEXDireto(Contexto& ctx);

// Writes "S" or "N" and CR LF to FUNCOES.txt in the temp folder (the stand-in
// for "C:\Temp"), creating the folder first. Errors escape.
void GravaResposta(bool sim);

}  // namespace kurno::comandos
