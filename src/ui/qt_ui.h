#pragma once
// The UI service in Qt: the platform's boxes, the system's message window
// and the dialogs. Needs a QApplication.
#include "platform/ui.h"

namespace kurno::qtui {

class QtUi : public IUiService {
 public:
  void ErrorBox(const std::string& text) override;
  void InfoBox(const std::string& text) override;
  void PlainBox(const std::string& text) override;
  int Mensagem(const std::string& texto, TTipoMensagem tipo, TMsgBotoes botoes, int ajuda) override;
  bool BrowseFolder(PedidoPasta& pedido, std::string& folder) override;
  bool OpenFile(PedidoArquivo& pedido) override;
  bool SaveFile(PedidoArquivo& pedido) override;
};

}  // namespace kurno::qtui
