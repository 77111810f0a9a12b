/*
 * Records every call to the UI service as a Shown entry and answers from two scripts. Message
 * windows take mensagemAnswers in order. Folder and file dialogs share dialogAnswers through
 * Proxima. Each script keeps its own cursor, so the two advance independently. When a script runs
 * out, a message gets its Esc result and a dialog counts as cancelled.
 */
#include "support/scripted_ui.h"

namespace kurno {

ScriptedUi::Shown& ScriptedUi::Mostra(std::string kind, std::string text) {
  shown.push_back({});
  shown.back().kind = std::move(kind);
  shown.back().text = std::move(text);
  return shown.back();
}

int ScriptedUi::Mensagem(const std::string& texto, TTipoMensagem tipo, TMsgBotoes botoes,
                         int ajuda) {
  Shown& s = Mostra("mensagem", texto);
  s.tipo = tipo;
  s.botoes = botoes;
  s.ajuda = ajuda;
  if (nextMensagem_ < mensagemAnswers.size()) return mensagemAnswers[nextMensagem_++];
  // With no answers left, this is the result ResultadoEsc gives for the closing buttons, or
  // kCancelar when it gives none.
  return ResultadoEsc(BotoesQueFecham(botoes)).value_or(resultado_modal::kCancelar);
}

std::optional<ScriptedUi::Resposta> ScriptedUi::Proxima() {
  if (nextDialog_ >= dialogAnswers.size()) return std::nullopt;
  return dialogAnswers[nextDialog_++];
}

bool ScriptedUi::BrowseFolder(PedidoPasta& pedido, std::string& folder) {
  Mostra("folder", pedido.userMessage).pasta = pedido;
  auto r = Proxima();
  if (!r || !r->ok) return false;
  folder = r->escolha;
  return true;
}

bool ScriptedUi::Arquivo(const char* kind, PedidoArquivo& pedido) {
  Mostra(kind, pedido.filtro).arquivo = pedido;
  auto r = Proxima();
  if (!r || !r->ok) return false;
  pedido.fileName = r->escolha;
  if (r->filterIndex != 0) pedido.filterIndex = r->filterIndex;
  return true;
}

}  // namespace kurno
