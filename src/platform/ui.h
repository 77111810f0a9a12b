#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/ui_mensagem.h"

namespace kurno {

// What a folder browser is asked to show.
struct PedidoPasta {
  std::string caption;      // the window's caption; empty: the toolkit's own
  std::string userMessage;  // the text above the folder tree
  std::string initFolder;   // selected when the dialog opens; empty: none
  // Screen position; both 0: centred on the work area, and the dialog
  // writes back where it put itself.
  int left = 0;
  int top = 0;
  // When set, OK is enabled only for folders it accepts.
  std::function<bool(const std::string& folder)> folderCheck;
};

// What an open or save dialog is asked to show, and what it hands back.
struct PedidoArquivo {
  // "description|pattern|description|pattern...", a pattern being one or
  // more masks separated by ";".
  std::string filtro;
  int filterIndex = 1;  // 1-based; on return the filter the user chose
  std::string initialDir;
  std::string fileName;  // the name shown at first; on return the chosen one
};

// Everything the programs show the user goes through this interface, so a
// run without a display still works and tests can script the answers.
// Implementations: the console (below), a scripted one for tests, and the Qt
// one, loaded only when something is really shown.
//
// Called on the main thread only: the windows behind it belong to that
// thread, and a modal window holds the run until it is answered.
class IUiService {
 public:
  virtual ~IUiService() = default;
  // The platform's modal boxes with an OK button.
  virtual void ErrorBox(const std::string& text) = 0;
  virtual void InfoBox(const std::string& text) = 0;
  virtual void PlainBox(const std::string& text) = 0;
  // The system's own message window of kind `tipo` with `botoes`; `ajuda`
  // is the help context of its help button. Returns the modal result.
  virtual int Mensagem(const std::string& texto, TTipoMensagem tipo, TMsgBotoes botoes,
                       int ajuda) = 0;
  // Dialogs: true when confirmed, with the choice in `folder` or in the
  // request's fileName and filterIndex; false when cancelled.
  virtual bool BrowseFolder(PedidoPasta& pedido, std::string& folder) = 0;
  virtual bool OpenFile(PedidoArquivo& pedido) = 0;
  virtual bool SaveFile(PedidoArquivo& pedido) = 0;
};

// No display: the texts go to standard error; a dialog counts as cancelled
// and the message window answers as its Esc key would.
class ConsoleUi : public IUiService {
 public:
  void ErrorBox(const std::string& text) override;
  void InfoBox(const std::string& text) override;
  void PlainBox(const std::string& text) override;
  int Mensagem(const std::string& texto, TTipoMensagem tipo, TMsgBotoes botoes, int ajuda) override;
  bool BrowseFolder(PedidoPasta& pedido, std::string& folder) override;
  bool OpenFile(PedidoArquivo& pedido) override;
  bool SaveFile(PedidoArquivo& pedido) override;
};

// The implementation for this run, chosen by KURNEX_UI: "console", or the
// windowed library beside the program. On Linux that is "qt", the default
// when a display is set (DISPLAY or WAYLAND_DISPLAY); on Windows the Win32
// library is the default and "qt" means nothing. Nothing is loaded here:
// the choice is made, and the library loaded, the first time something is
// shown. When it cannot be used the console takes over, after one line on
// standard error saying why.
std::unique_ptr<IUiService> CreateUiService();

}  // namespace kurno
