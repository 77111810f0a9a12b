#pragma once
// The message window's pictures and the buttons' glyphs, drawn with GDI
// primitives (the program's SVG pictures are not something GDI can read).
// GDI draws without smoothing, so each picture is drawn at four times its
// size over black and over white; the two give its coverage (alpha), and
// four-by-four averaging gives smooth edges at the size shown.
#include <windows.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/ui_mensagem.h"

namespace kurno::winui {

// Premultiplied 32-bit pixels (B, G, R, A in memory), rows top-down: what
// AlphaBlend takes with AC_SRC_ALPHA.
struct Imagem {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  bool Vazia() const { return px.empty(); }
};

// A kind's picture by its resource name ("ATENCAO", "ERRO", "INFORMA",
// "CONFIRMA"), `lado` pixels square; an unknown or empty name: no picture.
Imagem Figura(std::string_view nome, int lado);
// A button's glyph, `lado` pixels square.
Imagem Glifo(TBotoesMensagem b, int lado);

// Draws `im` at (x, y) over what `dc` holds, through its alpha.
void Desenha(HDC dc, const Imagem& im, int x, int y);

}  // namespace kurno::winui
