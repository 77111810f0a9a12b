#pragma once
// The folder, open and save dialogs whose choice becomes the result text,
// and the message window's class functions.
#include <functional>
#include <string>
#include <string_view>

#include "platform/ui.h"
#include "runner/contexto.h"

namespace kurno {

// The message window's class functions: each shows one window through the
// UI service and reads its answer.
struct TMensagens {
  static void MSG_Atencao(IUiService& ui, const std::string& Texto_Mensagem);
  static void MSG_Erro(IUiService& ui, const std::string& Texto_Mensagem);
  static void MSG_Informacao(IUiService& ui, const std::string& Texto_Mensagem);
  // "Confirma ?"; true for Sim.
  static bool MSG_Confirma(IUiService& ui);
  static bool MSG_Conf_Geral(IUiService& ui, const std::string& Texto_Mensagem, int Ajuda);
  // The window's modal result.
  static int MSG_DLG(IUiService& ui, const std::string& Texto_Mensagem, TTipoMensagem Tipo_Mensagem,
                     TMsgBotoes Botoes, int Ajuda);
};

// The folder browser: set what it shows, Execute, read Folder.
class TShBrowse {
 public:
  using TFolderCheck = std::function<bool(TShBrowse& Sender, const std::string& Folder)>;

  explicit TShBrowse(IUiService& ui) : ui_(ui) {}

  std::string Caption = "Browse for Folder";
  std::string UserMessage = "Select folder";
  TFolderCheck FolderCheck;
  // Screen position; both 0: centred on the work area on Execute, which
  // then keeps the position it used.
  int Left = 0;
  int Top = 0;

  void SetInitFolder(std::string f) { initFolder_ = std::move(f); }
  const std::string& Folder() const { return folder_; }

  // Shows the browser; true with Folder set when confirmed (an item without
  // a file-system path gives an empty Folder).
  bool Execute();

 private:
  IUiService& ui_;
  std::string initFolder_;
  std::string folder_;
};

namespace comandos {

// The kind of an extension word (0 to 8; 0 also for any unknown word),
// matched after trimming and upper-casing.
int TipoExtensao(std::string_view palavra);

// The filter text of a file dialog for the ";"-separated extension words.
std::string MontaFiltro(std::string_view Extensoes);

// The service module's dialog operations: true with the result text, or
// false with "False".
Resultado OpenDir(IUiService& ui, const std::string& Diretorio, const std::string& Mensagem);
Resultado ARQ_OPNF(IUiService& ui, const std::string& InitialDir, const std::string& Extensoes);
Resultado ARQ_SAVF(IUiService& ui, const std::string& InitialDir, const std::string& Extensoes);

// The command handlers: OPND (instruction file and direct mode; direct mode
// writes its own result file through OpenDir2), OPNF and SAVF.
Resultado OPND(const Contexto& ctx);
void OPNDDireto(const Contexto& ctx);
Resultado OPNF(const Contexto& ctx);
Resultado SAVF(const Contexto& ctx);

// Fields 2 to the last of the line, each followed by ";", the last ";"
// removed; empty when there is no field 2.
std::string JuntaExtensoes(const Contexto& ctx);

}  // namespace comandos
}  // namespace kurno
