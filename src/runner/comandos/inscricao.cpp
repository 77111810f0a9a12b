#include "runner/comandos/inscricao.h"

#include "runner/resposta.h"
#include "validador/validador.h"

namespace kurno::comandos {
namespace {

bool ValidaIE(const std::string& numero, const std::string& uf) {
  validador::TValidador v;
  v.SetDocumento(numero);
  v.SetComplemento(uf);
  v.SetTipoDocto(validador::docInscEst);
  v.SetIgnorarChar("./-");
  return v.Validar();
}

}  // namespace

Resultado VIE(const Contexto& ctx) {
  const std::string& numero = ctx.Campo(1);
  const std::string& uf = ctx.Campo(2);
  // Only the validator's own errors mean "invalid"; anything else (out of
  // memory, say) is a fault of the run and takes the runner's error path.
  try {
    return ValidaIE(numero, uf);
  } catch (const validador::EValidador&) {
    return false;
  }
}

void VIEDireto(const Contexto& ctx) { GravaResposta(ValidaIE(ctx.Param(2), ctx.Param(3))); }

}  // namespace kurno::comandos
