#pragma once
#include "runner/contexto.h"

// The folder listings written to the files that "Dir.InI" names, and the
// delete by masks.
namespace kurno::comandos {

// DIR: the entries without "." of the folder of section "EXECDIR".
Resultado DIR(const Contexto& ctx);
void DIRDireto(const Contexto& ctx);
// DIRF: the entries that the masks find, in section "EXECDIRF"'s folder.
Resultado DIRF(const Contexto& ctx);
void DIRFDireto(const Contexto& ctx);
// DIRD: numbered, dated entries, by date ("D") or by name.
Resultado DIRD(const Contexto& ctx);
void DIRDDireto(const Contexto& ctx);
// DELF: deletes the files of a folder that the masks find.
Resultado DELF(const Contexto& ctx);
void DELFDireto(const Contexto& ctx);

}  // namespace kurno::comandos
