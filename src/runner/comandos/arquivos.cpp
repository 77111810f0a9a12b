#include "runner/comandos/arquivos.h"

#include <algorithm>
#include <exception>

#include "platform/fileops.h"
#include "platform/fs.h"
#include "runner/comandos/arquivos_regras.h"
#include "runner/resposta.h"

namespace kurno::comandos {
namespace {

// A copy counts when the copy itself succeeded and the destination is there
// as a file. The destination merely existing is not enough: an old file
// that the copy could not replace (read-only, locked) would pass for the new.
bool Copia(const std::string& origem, const std::string& destino) {
  return fileops::CopyFile(origem, destino).ok() && fs::FileExists(destino);
}

bool Sumiu(const std::string& caminho) {
  return !fs::FileExists(caminho) && !fs::DirectoryExists(caminho);
}

size_t Caracteres(std::string_view utf8) {
  return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The delete request: a path too long for the request's buffer is not sent.
bool PedeApagar(const std::string& caminho) {
  if (Caracteres(caminho) > kMaxCaminhoApagar) return false;
  // What the delete achieved is judged by the path being gone, as the
  // shell's own answer is not reliable for a partial delete.
  (void)fileops::DeleteSilently(caminho);
  return true;
}

}  // namespace

Resultado FEX(const Contexto& ctx) {
  return fs::FileExists(ctx.Campo(1));
}

void FEXDireto(const Contexto& ctx) {
  GravaResposta(fs::FileExists(ctx.Param(2)));
}

Resultado REN(const Contexto& ctx) {
  const std::string& antigo = ctx.Campo(1);
  const std::string& novo = ctx.Campo(2);
  if (antigo.empty() || novo.empty()) {
    ctx.Ui().ErrorBox("Falta Parâmetros");
    return false;
  }
  return fileops::MoveFile(antigo, novo).ok();
}

void RENDireto(const Contexto& ctx) {
  if (ctx.args.size() < 4) {
    ctx.Ui().ErrorBox("Falta Parâmetros para Copy ou Rename");
    return;
  }
  (void)fileops::MoveFile(PelaPaginaAnsi(ctx.Param(2)), PelaPaginaAnsi(ctx.Param(3)));
}

Resultado COP(const Contexto& ctx) {
  const std::string& origem = ctx.Campo(1);
  const std::string& destino = ctx.Campo(2);
  // Errors end the command with False, silently.
  try {
    if (JaNoLugar(origem, destino)) return true;
    for (uint32_t i = 0; i < kCopiaTentativas.passes; ++i) {
      if (Copia(origem, destino)) return true;
      ctx.Clock().Sleep(kCopiaTentativas.pausaMs);
    }
  } catch (const std::exception&) {
  }
  return false;
}

void COPDireto(const Contexto& ctx) {
  (void)fileops::CopyFile(ctx.Param(2), ctx.Param(3));
}

Resultado COPS(const Contexto& ctx) {
  const std::string& origem = ctx.Campo(1);
  const std::string& destino = ctx.Campo(2);
  try {
    return JaNoLugar(origem, destino) || Copia(origem, destino);
  } catch (const std::exception&) {
    return false;
  }
}

Resultado COPM(const Contexto& ctx) {
  const std::string& origem = ctx.Campo(1);
  const std::string& destino = ctx.Campo(2);
  try {
    if (JaNoLugar(origem, destino)) return true;
    for (uint32_t passe = 0; passe < kCopiaMOrigem.passes; ++passe) {
      if (!fs::FileExists(origem)) {
        ctx.Clock().Sleep(kCopiaMOrigem.pausaMs);
        continue;
      }
      // The source is there: the copy has the destination's checks to
      // succeed; one that failed is tried again at the next check.
      bool copiou = false;
      for (uint32_t i = 0; i < kCopiaMDestino.passes; ++i) {
        if (!copiou) copiou = fileops::CopyFile(origem, destino).ok();
        if (copiou && fs::FileExists(destino)) return true;
        ctx.Clock().Sleep(kCopiaMDestino.pausaMs);
      }
      return false;
    }
  } catch (const std::exception&) {
  }
  return false;
}

Resultado DELT(const Contexto& ctx) {
  const std::string& caminho = ctx.Campo(1);
  try {
    if (!PedeApagar(caminho)) return false;
    for (uint32_t i = 0; i < kApagaVerificacoes.passes; ++i) {
      if (Sumiu(caminho)) return true;
      ctx.Clock().Sleep(kApagaVerificacoes.pausaMs);
    }
  } catch (const std::exception& e) {
    ctx.Ui().ErrorBox(e.what());
  }
  return false;
}

void DELTDireto(const Contexto& ctx) {
  PedeApagar(ctx.Param(2));
}

Resultado TESTE(const Contexto& ctx) {
  ctx.dm.Espera(kTesteMs);
  return true;
}

}  // namespace kurno::comandos
