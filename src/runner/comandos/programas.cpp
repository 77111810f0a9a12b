#include "runner/comandos/programas.h"

#include "platform/ascii.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/windows.h"
#include "runner/comandos/arquivos_regras.h"

namespace kurno::comandos {
namespace {

const char kSemPrograma[] = "Não foi possível executar o programa !";
const char kSemArquivo[] = "Não foi possível abrir o arquivo !";

std::span<const std::string> DesdeO(std::span<const std::string> lista, size_t i) {
  return i < lista.size() ? lista.subspan(i) : std::span<const std::string>();
}

// The line goes to the system's ANSI start: characters the code page cannot
// hold are lost on the way.
bool Inicia(const std::string& linha) {
  return process::StartCommandLine(PelaPaginaAnsi(linha)).ok();
}

bool ProgramaExiste(const std::string& programa) {
  return !programa.empty() && fs::FileExists(programa);
}

Resultado Programa(const Contexto& ctx, bool mostra) {
  if (!ProgramaExiste(ctx.Campo(1))) {
    ctx.Ui().ErrorBox(kSemPrograma);
    return false;
  }
  const std::string linha = MontaLinhaDeComando(DesdeO(ctx.campos, 1));
  if (mostra) ctx.Ui().InfoBox(linha);
  return Inicia(linha);
}

Resultado Janela(const Contexto& ctx, windows::Request pedido) {
  // No window with the title is no failure; only an error of the window
  // system itself is one.
  return windows::PostToWindow(ctx.Campo(1), pedido).ok();
}

}  // namespace

std::string MontaLinhaDeComando(std::span<const std::string> pecas) {
  std::string linha;
  for (const std::string& p : pecas) {
    linha += p;
    linha += ' ';
  }
  linha.resize(ascii::TrimRight(linha).size());
  return linha;
}

Resultado EXE(const Contexto& ctx) {
  return Programa(ctx, true);
}

Resultado EXEM(const Contexto& ctx) {
  return Programa(ctx, false);
}

void EXEDireto(const Contexto& ctx) {
  if (!ProgramaExiste(ctx.Param(2))) {
    ctx.Ui().ErrorBox(kSemPrograma);
    return;
  }
  Inicia(MontaLinhaDeComando(DesdeO(ctx.args, 2)));
}

Resultado EXEF(const Contexto& ctx) {
  const std::string& arquivo = ctx.Campo(1);
  if (arquivo.empty() || !fs::FileExists(arquivo)) {
    ctx.Ui().ErrorBox(kSemArquivo);
    return false;
  }
  // What the desktop answers is not looked at: the document may still be
  // opening when the opener ends.
  (void)process::OpenWithShell(PelaPaginaAnsi(arquivo));
  return true;
}

Resultado CMD(const Contexto& ctx) {
  return Inicia(MontaLinhaDeComando(DesdeO(ctx.campos, 1)));
}

void CMDDireto(const Contexto& ctx) {
  Inicia(MontaLinhaDeComando(DesdeO(ctx.args, 2)));
}

Resultado CLOSE(const Contexto& ctx) {
  return Janela(ctx, windows::Request::kClose);
}

Resultado QUIT(const Contexto& ctx) {
  return Janela(ctx, windows::Request::kQuit);
}

}  // namespace kurno::comandos
