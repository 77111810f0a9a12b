/*
 * Carries out the UI service on Win32 by handing each call on. The three boxes share one system
 * message box that differs only in its icon. The message window gets the options stored at
 * construction. The folder, open and save requests go to the shell dialogs.
 */
#include "ui/win32/win_ui.h"

#include <windows.h>

#include "platform/win32/wide.h"
#include "ui/win32/dialogos.h"

namespace kurno::winui {
namespace {

void Caixa(UINT icone, const std::string& text) {
  // The text is shown as it is: a message box reads no markup.
  const std::wstring t = win32::Widen(text);
  // With no owner window the box stands alone, and MB_SETFOREGROUND brings it in front of other
  // windows.
  MessageBoxW(nullptr, t.c_str(), kTituloCaixa, MB_OK | MB_SETFOREGROUND | icone);
}

}  // namespace

void WinUi::ErrorBox(const std::string& text) {
  Caixa(MB_ICONERROR, text);
}
void WinUi::InfoBox(const std::string& text) {
  Caixa(MB_ICONINFORMATION, text);
}
void WinUi::PlainBox(const std::string& text) {
  // An icon of 0 gives a box with no icon.
  Caixa(0, text);
}

int WinUi::Mensagem(const std::string& texto, TTipoMensagem tipo, TMsgBotoes botoes, int ajuda) {
  // With default options this beeps and shows a note when help is asked for.
  return MostraMensagem(texto, tipo, botoes, ajuda, opcoes_);
}

bool WinUi::BrowseFolder(PedidoPasta& pedido, std::string& folder) {
  return MostraPasta(pedido, folder);
}
bool WinUi::OpenFile(PedidoArquivo& pedido) {
  return MostraAbrir(pedido);
}
bool WinUi::SaveFile(PedidoArquivo& pedido) {
  return MostraSalvar(pedido);
}

}  // namespace kurno::winui
