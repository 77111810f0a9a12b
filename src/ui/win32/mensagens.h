#pragma once
// TMensagens in Win32: the system's own borderless modal message window,
// painted with GDI, laid out and coloured by the toolkit-free rules of
// platform/ui_mensagem.h.
#include <windows.h>

#include <functional>
#include <string>

#include "platform/ui_mensagem.h"

namespace kurno::winui {

// The window's caption (never shown: the window has no title bar, but it
// names the window for the system and for tools that look for it).
inline constexpr wchar_t kTituloMensagem[] = L"Mensagens";
// A button's control id: this plus the button's ordinal.
inline constexpr int kIdBotao = 100;

// The start colour of a kind's band, the theme's colours taken from the
// system for the kinds that use them.
Cor CorInicial(TTipoMensagem tipo);

struct OpcoesMensagem {
  // Sounded before the window shows; empty: a beep of 1000 Hz for 200 ms.
  std::function<void()> bipe;
  // The help button, with the stored help context; the window stays open.
  // Empty: a note that no help is installed.
  std::function<void(HWND janela, int contexto)> ajuda;
};

// Shows the window modally on the calling thread and returns its modal
// result. A set without any closing button gets an Ok button.
int MostraMensagem(const std::string& texto, TTipoMensagem tipo, TMsgBotoes botoes, int ajuda,
                   const OpcoesMensagem& opcoes = {});

}  // namespace kurno::winui
