#pragma once

// The answer file through which direct mode answers yes-or-no questions.
namespace kurno {

// Writes "S" or "N" and CR LF to FUNCOES.txt in the temp folder (the stand-in
// for "C:\Temp"), creating the folder first. Errors escape.
void GravaResposta(bool sim);

}  // namespace kurno
