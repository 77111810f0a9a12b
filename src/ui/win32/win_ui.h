#pragma once
// The UI service in Win32: the system's message boxes, the message window
// and the shell's dialogs. Called on one thread, which owns the windows.
#include "platform/ui.h"
#include "ui/win32/mensagens.h"

namespace kurno::winui {

// The caption of the platform's boxes.
inline constexpr wchar_t kTituloCaixa[] = L"Kurnex";

class WinUi : public IUiService {
 public:
  WinUi() = default;
  explicit WinUi(OpcoesMensagem opcoes) : opcoes_(std::move(opcoes)) {}

  void ErrorBox(const std::string& text) override;
  void InfoBox(const std::string& text) override;
  void PlainBox(const std::string& text) override;
  int Mensagem(const std::string& texto, TTipoMensagem tipo, TMsgBotoes botoes, int ajuda) override;
  bool BrowseFolder(PedidoPasta& pedido, std::string& folder) override;
  bool OpenFile(PedidoArquivo& pedido) override;
  bool SaveFile(PedidoArquivo& pedido) override;

 private:
  OpcoesMensagem opcoes_;
};

}  // namespace kurno::winui
