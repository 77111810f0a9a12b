// The request-and-reply exchanges with the e-document manager and the wait
// for a file it produces, all polled once a second through the run's clock.
#include <exception>

#include "platform/errors.h"
#include "platform/folder_search.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "platform/textfile.h"
#include "runner/comandos/edoc.h"
#include "runner/comandos/edoc_copia.h"

namespace kurno::comandos {
namespace {

constexpr int kPassos = 16;  // EDOCS and EDOCC, each of their two waits
constexpr int kPassosFEXNFE = 10;
constexpr uint32_t kPausa = 1000;  // ms

// Up to `passos` passes: `pronto` is asked, and when it says no, the run
// sleeps one pause. False after the last pause.
template <typename F>
bool Aguarda(IClock& clock, int passos, F&& pronto) {
  for (int i = 0; i < passos; ++i) {
    if (pronto()) return true;
    clock.Sleep(kPausa);
  }
  return false;
}

// A stale reply must go before a request is made: left in place, it would
// end the wait as if the manager had answered.
void ApagaRespostaVelha(const std::string& caminho) {
  if (!fs::FileExists(caminho)) return;
  const Status s = folder::DeleteFile(caminho);
  if (!s && fs::FileExists(caminho)) {
    throw KurnoError("EInOutError", "Não foi possível apagar a resposta anterior \"" + caminho +
                                        "\". " + s.error().message);
  }
}

void ApagaSePossivel(const std::string& caminho) {
  if (fs::FileExists(caminho)) (void)folder::DeleteFile(caminho);
}

bool EDoc_Configuracao(const Contexto& ctx, const std::string& trabalho, const std::string& manager,
                       const std::string& nome) {
  const std::string resposta = manager + "modo/Retorno/" + nome;
  const std::string pedido = manager + "modo/" + nome;
  const std::string destino = trabalho + "manager2.ini";
  ApagaRespostaVelha(resposta);
  ApagaSePossivel(pedido);
  // A request that cannot be written ends the run with its error.
  textfile::WriteAnsi(pedido, "getconfig\r\n");
  bool ok = false;
  try {
    IClock& clock = ctx.Clock();
    // The copy is retried while it fails (the manager may still hold its
    // reply); an older "manager2.ini" never counts as the copy.
    if (Aguarda(clock, kPassos, [&] { return fs::FileExists(resposta); }) &&
        Aguarda(clock, kPassos, [&] { return CopiaArquivo(resposta, destino).ok(); })) {
      const std::string fuso = FusoHorario().texto;
      ThrowIfError(ini::WriteString(destino, "MANAGEREDOC", "FusoHorario", fuso),
                   "EIniFileException");
      ok = true;
    }
  } catch (const std::exception&) {
    ok = false;
  }
  ApagaSePossivel(resposta);
  return ok;
}

bool EDoc_Consulta(const Contexto& ctx, const std::string& trabalho, const std::string& manager,
                   const std::string& nome) {
  const std::string pedido = manager + "Consulta/" + nome;
  const std::string resposta = manager + "Consulta/Retorno/" + nome;
  const std::string consulta = trabalho + "managcon.txt";
  const std::string retorno = trabalho + "managcon.ret";
  ApagaRespostaVelha(resposta);
  bool ok = false;
  try {
    IClock& clock = ctx.Clock();
    // The query is dropped again at every pass, also after the manager took
    // it; a copy that fails (no query file, no folder) is left to the wait.
    ok = Aguarda(clock, kPassos,
                 [&] {
                   (void)CopiaArquivo(consulta, pedido);
                   return fs::FileExists(resposta);
                 }) &&
         // Only a copy that succeeded counts: an older "managcon.ret" stays
         // where it is and must not pass for the reply.
         Aguarda(clock, kPassos, [&] { return CopiaArquivo(resposta, retorno).ok(); });
  } catch (const std::exception&) {
    ok = false;
  }
  ApagaSePossivel(resposta);
  return ok;
}

bool FExist_EDoc(const Contexto& ctx, const std::string& arquivo) {
  for (int i = 0; i < kPassosFEXNFE; ++i) {
    if (fs::FileExists(arquivo)) return true;
    ctx.dm.Espera(kPausa);
  }
  return false;
}

}  // namespace

Resultado EDOCS(const Contexto& ctx) {
  return EDoc_Configuracao(ctx, ctx.Campo(1), ctx.Campo(2), ctx.Campo(3));
}
Resultado EDOCC(const Contexto& ctx) {
  return EDoc_Consulta(ctx, ctx.Campo(1), ctx.Campo(2), ctx.Campo(3));
}
Resultado FEXNFE(const Contexto& ctx) {
  return FExist_EDoc(ctx, ctx.Campo(1));
}

}  // namespace kurno::comandos
