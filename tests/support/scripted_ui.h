#pragma once
// A UI service for tests: records what was shown and answers from a script.
#include <optional>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace kurno {

class ScriptedUi : public IUiService {
 public:
  struct Shown {
    // "error", "info", "plain", "mensagem", "folder", "open", "save"
    std::string kind;
    std::string text;  // the box's or window's text; for a dialog, what it was asked to show
    // The message window's kind, buttons and help context.
    TTipoMensagem tipo = TTipoMensagem::MsSimples;
    TMsgBotoes botoes;
    int ajuda = 0;
    // A dialog's request as it came.
    PedidoArquivo arquivo;
    PedidoPasta pasta;
  };
  // A dialog's answer: confirmed with `escolha` (and, for the file dialogs,
  // the filter chosen; 0 keeps the one asked for), or cancelled.
  struct Resposta {
    bool ok = false;
    std::string escolha;
    int filterIndex = 0;
  };
  static Resposta Confirma(std::string escolha, int filterIndex = 0) {
    return {true, std::move(escolha), filterIndex};
  }
  static Resposta Cancela() { return {}; }

  std::vector<Shown> shown;
  // Modal results of the message window, in order; when exhausted, the
  // answer of its Esc key.
  std::vector<int> mensagemAnswers;
  // Dialog answers, in order; when exhausted, a dialog is cancelled.
  std::vector<Resposta> dialogAnswers;

  void ErrorBox(const std::string& text) override { Mostra("error", text); }
  void InfoBox(const std::string& text) override { Mostra("info", text); }
  void PlainBox(const std::string& text) override { Mostra("plain", text); }
  int Mensagem(const std::string& texto, TTipoMensagem tipo, TMsgBotoes botoes, int ajuda) override;
  bool BrowseFolder(PedidoPasta& pedido, std::string& folder) override;
  bool OpenFile(PedidoArquivo& pedido) override { return Arquivo("open", pedido); }
  bool SaveFile(PedidoArquivo& pedido) override { return Arquivo("save", pedido); }

 private:
  Shown& Mostra(std::string kind, std::string text);
  std::optional<Resposta> Proxima();
  bool Arquivo(const char* kind, PedidoArquivo& pedido);
  size_t nextMensagem_ = 0;
  size_t nextDialog_ = 0;
};

}  // namespace kurno
