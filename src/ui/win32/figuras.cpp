/*
 * Draws the message pictures and the button glyphs with GDI alone. Each drawing is a function on a
 * Tela, which scales units of the drawing's design grid to device pixels. Renderiza runs a drawing
 * twice on a 32-bit canvas four times oversized, once over black and once over white. It derives
 * each pixel's alpha from the difference between the two and averages each 4 x 4 block into a
 * premultiplied Imagem. Figura picks a picture by name and Glifo picks a glyph by button. Desenha
 * composites an Imagem onto a device context with per-pixel alpha.
 */
#include "ui/win32/figuras.h"

#include <cmath>
#include <functional>
#include <initializer_list>
#include <utility>

namespace kurno::winui {
namespace {

// For example, a 32 px picture is drawn on a 128 x 128 canvas.
constexpr int kAmostras = 4;  // drawn at 4x, averaged 4 x 4

// Turns 0xRRGGBB into COLORREF; for example, 0xf8b830 gives RGB(0xf8, 0xb8, 0x30).
COLORREF Rgb(uint32_t hex) {
  return RGB((hex >> 16) & 0xff, (hex >> 8) & 0xff, hex & 0xff);
}

// Drawing in a picture's own units (those of its design grid), scaled to
// the device pixels of the oversized canvas.
class Tela {
 public:
  // `escala` is canvas pixels per grid unit. For example, a 128-unit grid drawn at 32 px has a 128
  // px canvas, so the scale is 1.
  Tela(HDC dc, double escala) : dc_(dc), k_(escala) {}

  // GDI leaves out a rectangle's right and bottom edges, hence the +1. With the default zero
  // width, no outline is drawn.
  void Circulo(double cx, double cy, double r, uint32_t cor, uint32_t borda = 0,
               double largura = 0) {
    Com(cor, borda, largura,
        [&] { Ellipse(dc_, X(cx - r), X(cy - r), X(cx + r) + 1, X(cy + r) + 1); });
  }
  // Outline only; the inside stays clear.
  void Anel(double cx, double cy, double r, uint32_t borda, double largura) {
    SemPreenchimento(borda, largura,
                     [&] { Ellipse(dc_, X(cx - r), X(cy - r), X(cx + r) + 1, X(cy + r) + 1); });
  }
  // The corner ellipse is 2 x raio across, so a raio of 0 gives square corners. A rounded
  // rectangle is filled with no outline.
  void Ret(double x, double y, double w, double h, double raio, uint32_t cor) {
    Com(cor, 0, 0,
        [&] { RoundRect(dc_, X(x), X(y), X(x + w) + 1, X(y + h) + 1, X(2 * raio), X(2 * raio)); });
  }
  void Moldura(double x, double y, double w, double h, double raio, uint32_t borda,
               double largura) {
    SemPreenchimento(borda, largura, [&] {
      RoundRect(dc_, X(x), X(y), X(x + w), X(y + h), X(2 * raio), X(2 * raio));
    });
  }
  // Filled; an outline is drawn only when `largura` is above 0.
  void Poligono(std::initializer_list<std::pair<double, double>> pts, uint32_t cor,
                uint32_t borda = 0, double largura = 0) {
    const auto p = Pontos(pts);
    Com(cor, borda, largura, [&] { ::Polygon(dc_, p.data(), static_cast<int>(p.size())); });
  }
  // An open line through the points, round ends and joins.
  void Traco(std::initializer_list<std::pair<double, double>> pts, uint32_t cor, double largura) {
    const auto p = Pontos(pts);
    SemPreenchimento(cor, largura, [&] { ::Polyline(dc_, p.data(), static_cast<int>(p.size())); });
  }
  // Quadratic curves from `inicio`, each (control, end), as one stroke.
  void Curva(std::pair<double, double> inicio,
             std::initializer_list<std::pair<std::pair<double, double>, std::pair<double, double>>>
                 trechos,
             uint32_t cor, double largura) {
    // PolyBezier takes a start point plus three points per segment. Each quadratic becomes a cubic
    // whose controls lie two thirds of the way from each end toward the quadratic's control. For
    // example, start (90,98), control (90,56) and end (130,56) give controls (90,70) and
    // (103.3,56).
    std::vector<POINT> p{P(inicio)};
    auto atual = inicio;
    for (const auto& [c, fim] : trechos) {
      // The cubic with the same shape as the quadratic.
      p.push_back(P({atual.first + 2.0 / 3 * (c.first - atual.first),
                     atual.second + 2.0 / 3 * (c.second - atual.second)}));
      p.push_back(P({fim.first + 2.0 / 3 * (c.first - fim.first),
                     fim.second + 2.0 / 3 * (c.second - fim.second)}));
      p.push_back(P(fim));
      atual = fim;
    }
    SemPreenchimento(cor, largura,
                     [&] { ::PolyBezier(dc_, p.data(), static_cast<DWORD>(p.size())); });
  }
  // An arc of the circle at (cx, cy), from `de` degrees turning `giro`
  // degrees (counter-clockwise as seen on the screen when positive).
  void Arco(double cx, double cy, double r, double de, double giro, uint32_t cor, double largura) {
    // AngleArc draws a line from the current position to the arc's start, so the pen is moved
    // there first. The y axis is negated because screen y grows downward. For example, BtRepetir
    // starts at (13,8) and turns 315 degrees clockwise, leaving a 45 degree gap.
    SemPreenchimento(cor, largura, [&] {
      const double a = de * 3.14159265358979 / 180;
      MoveToEx(dc_, X(cx + r * std::cos(a)), X(cy - r * std::sin(a)), nullptr);
      AngleArc(dc_, X(cx), X(cy), static_cast<DWORD>(X(r)), static_cast<FLOAT>(de),
               static_cast<FLOAT>(giro));
    });
  }

 private:
  // Rounds to the nearest pixel; for example, 2.5 units at scale 4 gives 10.
  int X(double v) const { return static_cast<int>(std::lround(v * k_)); }
  POINT P(std::pair<double, double> p) const { return {X(p.first), X(p.second)}; }
  std::vector<POINT> Pontos(std::initializer_list<std::pair<double, double>> pts) const {
    std::vector<POINT> r;
    for (const auto& p : pts) r.push_back(P(p));
    return r;
  }
  // The pen width is scaled and kept at least 1 px. For example, a 2.4-unit stroke on a 16 grid
  // drawn at 16 px has scale 4, so 9.6 rounds to 10.
  HPEN Caneta(uint32_t cor, double largura) const {
    LOGBRUSH lb{BS_SOLID, Rgb(cor), 0};
    const DWORD w = static_cast<DWORD>(std::max(1L, std::lround(largura * k_)));
    return ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, w, &lb, 0,
                        nullptr);
  }
  // The old objects are selected back before the new ones are deleted. Without a pen, NULL_PEN
  // leaves only the fill.
  template <typename F>
  void Com(uint32_t cor, uint32_t borda, double largura, F desenha) {
    HBRUSH pincel = CreateSolidBrush(Rgb(cor));
    HPEN caneta = largura > 0 ? Caneta(borda, largura) : nullptr;
    HGDIOBJ velhoP = SelectObject(dc_, pincel);
    HGDIOBJ velhaC = SelectObject(dc_, caneta ? caneta : GetStockObject(NULL_PEN));
    desenha();
    SelectObject(dc_, velhoP);
    SelectObject(dc_, velhaC);
    DeleteObject(pincel);
    if (caneta) DeleteObject(caneta);
  }
  // NULL_BRUSH keeps closed shapes such as rings and frames hollow.
  template <typename F>
  void SemPreenchimento(uint32_t cor, double largura, F desenha) {
    HPEN caneta = Caneta(cor, largura);
    HGDIOBJ velhoP = SelectObject(dc_, GetStockObject(NULL_BRUSH));
    HGDIOBJ velhaC = SelectObject(dc_, caneta);
    desenha();
    SelectObject(dc_, velhoP);
    SelectObject(dc_, velhaC);
    DeleteObject(caneta);
  }

  HDC dc_;
  double k_;
};

using Desenho = std::function<void(Tela&)>;

// Draws `d` (designed on a `grade` x `grade` grid) at `lado` pixels.
Imagem Renderiza(const Desenho& d, double grade, int lado) {
  Imagem r;
  // Zero or negative sizes give an empty Imagem, as do failures to create the DC or the bitmap.
  if (lado <= 0) return r;
  const int n = lado * kAmostras;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = n;
  // A negative height makes rows run top-down, so the pixel at row y, column x is at y * n + x.
  bi.bmiHeader.biHeight = -n;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return r;
  std::vector<uint32_t> fundos[2];
  for (int f = 0; f < 2; ++f) {
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp) {
      DeleteDC(dc);
      return r;
    }
    HGDIOBJ velho = SelectObject(dc, bmp);
    const RECT tudo{0, 0, n, n};
    FillRect(dc, &tudo, static_cast<HBRUSH>(GetStockObject(f == 0 ? BLACK_BRUSH : WHITE_BRUSH)));
    Tela tela(dc, n / grade);
    d(tela);
    // GDI may batch drawing, so it must be flushed before the bits are read.
    GdiFlush();
    const auto* p = static_cast<const uint32_t*>(bits);
    fundos[f].assign(p, p + static_cast<size_t>(n) * n);
    SelectObject(dc, velho);
    DeleteObject(bmp);
  }
  DeleteDC(dc);
  // Over black a pixel is alpha x colour (already premultiplied); the
  // difference from white is what the picture lets through.
  r.w = r.h = lado;
  r.px.resize(static_cast<size_t>(lado) * lado);
  for (int y = 0; y < lado; ++y) {
    for (int x = 0; x < lado; ++x) {
      unsigned soma[4] = {};
      for (int sy = 0; sy < kAmostras; ++sy) {
        for (int sx = 0; sx < kAmostras; ++sx) {
          // Sample (sx, sy) of the output pixel's 4 x 4 block on the oversized canvas.
          const size_t i = static_cast<size_t>(y * kAmostras + sy) * n + x * kAmostras + sx;
          const uint32_t preto = fundos[0][i];
          const uint32_t branco = fundos[1][i];
          unsigned alfa = 0;
          for (int c = 0; c < 3; ++c) {
            const int b = static_cast<int>((preto >> (8 * c)) & 0xff);
            const int w = static_cast<int>((branco >> (8 * c)) & 0xff);
            // Over black a channel is a*C, and over white it is a*C + (1 - a)*255, so their
            // difference is (1 - a)*255. For example, colour 200 at half cover reads 100 over
            // black and about 228 over white, giving an alpha of about 127. The three channels'
            // alphas are averaged.
            alfa += static_cast<unsigned>(255 - std::max(0, w - b));
            // The black canvas already holds the colour multiplied by alpha, so its values are
            // summed as they are.
            soma[c] += static_cast<unsigned>(b);
          }
          soma[3] += alfa / 3;
        }
      }
      constexpr unsigned q = kAmostras * kAmostras;
      const unsigned a = soma[3] / q;
      uint32_t px = a << 24;
      // Each colour channel is capped at alpha, as premultiplied pixels require. Byte order is
      // kept, since the DIB's blue-green-red-alpha layout goes in and comes out unchanged.
      for (int c = 0; c < 3; ++c) px |= std::min(a, soma[c] / q) << (8 * c);
      r.px[static_cast<size_t>(y) * lado + x] = px;
    }
  }
  return r;
}

// The pictures, on the grids they were designed on.
void Atencao(Tela& t) {
  t.Poligono({{64, 8}, {122, 114}, {118, 120}, {10, 120}, {6, 114}}, 0xf8b830, 0xb86200, 5);
  t.Ret(57, 40, 14, 48, 7, 0x3a2500);
  t.Circulo(64, 103, 8, 0x3a2500);
}
void Erro(Tela& t) {
  t.Circulo(128, 128, 116, 0xd52a24, 0x7a0000, 8);
  t.Traco({{84, 84}, {172, 172}}, 0xffffff, 26);
  t.Traco({{172, 84}, {84, 172}}, 0xffffff, 26);
}
void Informa(Tela& t) {
  t.Circulo(64, 64, 58, 0x34a03e, 0x0f5216, 4);
  t.Circulo(64, 34, 9, 0xffffff);
  t.Ret(55, 52, 18, 50, 6, 0xffffff);
}
void Confirma(Tela& t) {
  t.Circulo(128, 128, 116, 0x3a78c8, 0x0f3268, 8);
  t.Curva({90, 98},
          {{{90, 56}, {130, 56}},
           {{170, 56}, {170, 94}},
           {{170, 118}, {142, 132}},
           {{128, 140}, {128, 160}}},
          0xffffff, 26);
  t.Circulo(128, 200, 16, 0xffffff);
}

// The glyphs, on a 16 x 16 grid.
constexpr uint32_t kVerde = 0x1e8a2a, kVermelho = 0xc81e1e, kAzul = 0x1a5fb4;

// A value matching no case draws nothing, leaving the picture fully transparent.
void GlifoDe(TBotoesMensagem b, Tela& t) {
  using enum TBotoesMensagem;
  switch (b) {
    case BtSim:
      t.Traco({{2.5, 8.5}, {6.5, 12.5}, {13.5, 3.5}}, kVerde, 2.4);
      break;
    case BtNao:
      t.Traco({{3.5, 3.5}, {12.5, 12.5}}, kVermelho, 2.4);
      t.Traco({{12.5, 3.5}, {3.5, 12.5}}, kVermelho, 2.4);
      break;
    case BtOk:
      t.Circulo(8, 8, 7, kVerde);
      t.Traco({{4.5, 8.2}, {7, 10.7}, {11.5, 5.3}}, 0xffffff, 1.8);
      break;
    case BtCancelar:
      t.Anel(8, 8, 6, kVermelho, 2);
      t.Traco({{3.8, 12.2}, {12.2, 3.8}}, kVermelho, 2);
      break;
    case BtAborte:
      t.Poligono(
          {{5.2, 1}, {10.8, 1}, {15, 5.2}, {15, 10.8}, {10.8, 15}, {5.2, 15}, {1, 10.8}, {1, 5.2}},
          kVermelho);
      t.Ret(4, 7, 8, 2, 0, 0xffffff);
      break;
    case BtRepetir:
      t.Arco(8, 8, 5, 0, -315, kAzul, 2);
      t.Poligono({{9, 1.5}, {13.5, 3.5}, {11, 7.5}}, kAzul);
      break;
    case BtIgnorar:
      t.Poligono({{2, 4}, {8, 8}, {2, 12}}, 0x7a7a7a);
      t.Poligono({{8, 4}, {14, 8}, {8, 12}}, 0x7a7a7a);
      break;
    case BtTudo:
      t.Moldura(1.5, 1.5, 13, 13, 2, kAzul, 1.6);
      t.Traco({{4, 8.5}, {6.8, 11}, {12, 5}}, kAzul, 1.8);
      break;
    case BtTudoNao:
      for (double x : {1.5, 8.5}) {
        t.Traco({{x, 4}, {x + 6, 12}}, kVermelho, 1.8);
        t.Traco({{x + 6, 4}, {x, 12}}, kVermelho, 1.8);
      }
      break;
    case BtTudoSim:
      t.Traco({{0.8, 8.5}, {3.8, 11.5}, {8.5, 4.5}}, kVerde, 1.8);
      t.Traco({{7, 8.5}, {10, 11.5}, {15, 4.5}}, kVerde, 1.8);
      break;
    case BtAjuda:
      t.Circulo(8, 8, 7, kAzul);
      t.Curva({5.6, 6.2},
              {{{5.6, 3.6}, {8, 3.6}},
               {{10.4, 3.6}, {10.4, 5.8}},
               {{10.4, 7.2}, {8.8, 8}},
               {{8, 8.4}, {8, 9.6}}},
              0xffffff, 1.6);
      t.Circulo(8, 12, 1, 0xffffff);
      break;
  }
}

}  // namespace

Imagem Figura(std::string_view nome, int lado) {
  struct Entrada {
    std::string_view nome;
    void (*desenho)(Tela&);
    double grade;
  };
  // Each grid size must match the grid its drawing was designed on, or the picture is scaled
  // wrongly.
  static constexpr Entrada kFiguras[] = {
      {"ATENCAO", Atencao, 128},
      {"ERRO", Erro, 256},
      {"INFORMA", Informa, 128},
      {"CONFIRMA", Confirma, 256},
  };
  for (const auto& f : kFiguras) {
    if (f.nome == nome) return Renderiza(f.desenho, f.grade, lado);
  }
  // An unknown name gives an empty Imagem.
  return {};
}

Imagem Glifo(TBotoesMensagem b, int lado) {
  // Values at or above kBotoesMensagem give an empty Imagem.
  if (static_cast<int>(b) >= kBotoesMensagem) return {};
  return Renderiza([b](Tela& t) { GlifoDe(b, t); }, 16, lado);
}

// Does nothing for an empty Imagem, and draws nothing if the bitmap cannot be created.
void Desenha(HDC dc, const Imagem& im, int x, int y) {
  if (im.Vazia()) return;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = im.w;
  bi.bmiHeader.biHeight = -im.h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  HDC mem = CreateCompatibleDC(dc);
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bmp) {
    std::copy(im.px.begin(), im.px.end(), static_cast<uint32_t*>(bits));
    HGDIOBJ velho = SelectObject(mem, bmp);
    // AC_SRC_ALPHA uses each pixel's premultiplied alpha, and a constant alpha of 255 leaves that
    // unchanged.
    const BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc, x, y, im.w, im.h, mem, 0, 0, im.w, im.h, bf);
    SelectObject(mem, velho);
    DeleteObject(bmp);
  }
  DeleteDC(mem);
}

}  // namespace kurno::winui
