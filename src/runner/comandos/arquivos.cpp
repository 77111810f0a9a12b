#include "runner/comandos/arquivos.h"

#include "platform/fs.h"
#include "runner/resposta.h"

namespace kurno::comandos {

Resultado FEX(const Contexto& ctx) { return fs::FileExists(ctx.Campo(1)); }

void FEXDireto(const Contexto& ctx) { GravaResposta(fs::FileExists(ctx.Param(2))); }

}  // namespace kurno::comandos
