#pragma once
// The message window's pictures and the button glyphs, drawn from the SVG
// files in the resource file at the size and pixel ratio asked for, so they
// stay sharp on a high-DPI screen.
#include <QIcon>
#include <QPixmap>
#include <string_view>

#include "platform/ui_mensagem.h"

namespace kurno::qtui {

// The picture `nome` ("ATENCAO", "ERRO", "INFORMA", "CONFIRMA") fitted
// into `tamanho`, proportional and centred, transparent around it. Null
// for an unknown name.
QPixmap Figura(std::string_view nome, QSize tamanho, qreal razaoPixel);

// The glyph of a button, at the usual icon sizes.
QIcon Glifo(TBotoesMensagem b);

}  // namespace kurno::qtui
