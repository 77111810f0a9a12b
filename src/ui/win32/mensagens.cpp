#include "ui/win32/mensagens.h"

#include <array>
#include <memory>
#include <vector>

#include "platform/win32/wide.h"
#include "ui/win32/figuras.h"

namespace kurno::winui {
namespace {

using namespace medidas;
using enum TBotoesMensagem;

constexpr int kPassosGradiente = 100;
constexpr int kLadoGlifo = 16;

COLORREF Ref(Cor c) {
  return RGB(c.r, c.g, c.b);
}
Cor DeRef(COLORREF c) {
  return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

// The rules' measures are pixels at 96 dots per inch; on a denser screen
// every measure grows with it.
struct Escala {
  int dpi = 96;
  int operator()(int v) const { return MulDiv(v, dpi, 96); }
  int Volta(int v) const { return MulDiv(v, 96, dpi); }
  RECT operator()(const Retangulo& r) const {
    return {(*this)(r.x), (*this)(r.y), (*this)(r.x + r.w), (*this)(r.y + r.h)};
  }
};

// Where everything sits, in the window's client (which is the whole
// window: it has no frame), at 96 dots per inch.
struct Disposicao {
  Tamanho janela;
  Retangulo fundo, faixaTopo, imagem, linha1, centro, linha2, faixaBotoes;
  std::vector<PosicaoBotao> botoes;  // in the window, not in the band
};

Disposicao Dispoe(Tamanho rotulo, TMsgBotoes botoes) {
  Disposicao d;
  d.janela = TamanhoJanela(rotulo);
  const int fw = LarguraFundo(d.janela.w);
  const int fh = d.janela.h - 2 * kBorda;
  d.fundo = {kBorda, kBorda, fw, fh};
  // Top to bottom inside the background panel: band, line, centre, line,
  // button band.
  const int x = kBorda + kBordaFundo;
  const int iw = fw - 2 * kBordaFundo;
  const int ih = fh - 2 * kBordaFundo;
  const int centro = ih - 2 * kAlturaFaixa - 2;
  int y = kBorda + kBordaFundo;
  d.faixaTopo = {x, y, iw, kAlturaFaixa};
  d.imagem = {x + iw - kImagem.w, y, kImagem.w, kImagem.h};
  y += kAlturaFaixa;
  d.linha1 = {x, y, iw, 1};
  y += 1;
  d.centro = {x, y, iw, centro};
  y += centro;
  d.linha2 = {x, y, iw, 1};
  y += 1;
  d.faixaBotoes = {x, y, iw, kAlturaFaixa};
  for (PosicaoBotao p : PosicoesBotoes(botoes, fw)) {
    p.r.x += d.faixaBotoes.x;
    p.r.y += d.faixaBotoes.y;
    d.botoes.push_back(p);
  }
  return d;
}

struct Fonte {
  HFONT h = nullptr;
  Fonte() = default;
  Fonte(const Fonte&) = delete;
  Fonte& operator=(const Fonte&) = delete;
  ~Fonte() {
    if (h) DeleteObject(h);
  }
};

HFONT CriaFonte(int pixels, bool negrito, const wchar_t* face) {
  // Negative height: the characters' height in pixels, as the window was
  // designed.
  return CreateFontW(-pixels, 0, 0, 0, negrito ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, face);
}

// The text as the label shows it: every line end one line feed. Shown as
// it is: no "&" is read as a key (DT_NOPREFIX).
constexpr UINT kFormatoTexto = DT_CENTER | DT_NOPREFIX | DT_EXPANDTABS;

std::wstring TextoDoRotulo(const std::string& texto) {
  std::wstring w = win32::Widen(texto);
  std::wstring r;
  r.reserve(w.size());
  for (size_t i = 0; i < w.size(); ++i) {
    if (w[i] == L'\r') {
      r += L'\n';
      if (i + 1 < w.size() && w[i + 1] == L'\n') ++i;
    } else {
      r += w[i];
    }
  }
  return r;
}

struct Janela {
  std::wstring texto;
  TTipoMensagem tipo{};
  TMsgBotoes botoes;
  int ajuda = 0;
  const OpcoesMensagem* opcoes = nullptr;

  Escala s;
  CoresMensagem cores{};
  Disposicao d;
  Fonte fonteJanela, fonteTexto;
  Imagem figura;
  std::array<Imagem, kBotoesMensagem> glifos;
  std::optional<TBotoesMensagem> padrao, cancelar;
};

Janela* DaJanela(HWND h) {
  return reinterpret_cast<Janela*>(GetWindowLongPtrW(h, DWLP_USER));
}

void Preenche(HDC dc, const RECT& r, Cor c) {
  SetDCBrushColor(dc, Ref(c));
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// The gradient control's look: `passos` stripes of one colour each, from
// the start colour to white, the last one white.
void Gradiente(HDC dc, const RECT& r, Cor inicio) {
  std::vector<TRIVERTEX> v;
  std::vector<GRADIENT_RECT> g;
  const int w = r.right - r.left;
  for (int i = 0; i < kPassosGradiente; ++i) {
    const int x0 = r.left + i * w / kPassosGradiente;
    const int x1 = r.left + (i + 1) * w / kPassosGradiente;
    if (x1 <= x0) continue;
    const Cor c = CorDoPasso(inicio, kBranco, i * kPassosGradiente / (kPassosGradiente - 1),
                             kPassosGradiente);
    const auto canal = [](uint8_t x) { return static_cast<COLOR16>(x << 8); };
    const ULONG k = static_cast<ULONG>(v.size());
    v.push_back({x0, r.top, canal(c.r), canal(c.g), canal(c.b), 0xff00});
    v.push_back({x1, r.bottom, canal(c.r), canal(c.g), canal(c.b), 0xff00});
    g.push_back({k, k + 1});
  }
  GradientFill(dc, v.data(), static_cast<ULONG>(v.size()), g.data(), static_cast<ULONG>(g.size()),
               GRADIENT_FILL_RECT_H);
}

void Pinta(HWND h, HDC dc) {
  Janela& j = *DaJanela(h);
  RECT tudo;
  GetClientRect(h, &tudo);
  Preenche(dc, tudo, kBranco);  // the window's border
  Preenche(dc, j.s(j.d.fundo), j.cores.fundo);
  Gradiente(dc, j.s(j.d.faixaTopo), j.cores.faixa);
  Gradiente(dc, j.s(j.d.faixaBotoes), j.cores.faixa);
  Preenche(dc, j.s(j.d.linha1), j.cores.faixa);
  Preenche(dc, j.s(j.d.linha2), j.cores.faixa);
  // The picture: square, centred in its place, over the band.
  const RECT im = j.s(j.d.imagem);
  Desenha(dc, j.figura, im.left + (im.right - im.left - j.figura.w) / 2,
          im.top + (im.bottom - im.top - j.figura.h) / 2);
  const RECT centro = j.s(j.d.centro);
  Preenche(dc, centro, j.cores.centro);
  // The text, centred both ways.
  HGDIOBJ velha = SelectObject(dc, j.fonteTexto.h);
  RECT medida = centro;
  DrawTextW(dc, j.texto.c_str(), static_cast<int>(j.texto.size()), &medida,
            kFormatoTexto | DT_CALCRECT);
  RECT r = centro;
  r.top += ((centro.bottom - centro.top) - (medida.bottom - medida.top)) / 2;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  DrawTextW(dc, j.texto.c_str(), static_cast<int>(j.texto.size()), &r, kFormatoTexto);
  SelectObject(dc, velha);
}

void PintaComBuffer(HWND h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c;
  GetClientRect(h, &c);
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bmp = CreateCompatibleBitmap(dc, c.right, c.bottom);
  HGDIOBJ velho = SelectObject(mem, bmp);
  Pinta(h, mem);
  BitBlt(dc, 0, 0, c.right, c.bottom, mem, 0, 0, SRCCOPY);
  SelectObject(mem, velho);
  DeleteObject(bmp);
  DeleteDC(mem);
  EndPaint(h, &ps);
}

// An image button: the centre panel's colour, its glyph, its caption with
// the Alt letter underlined; the default button carries a dark frame.
void PintaBotao(Janela& j, const DRAWITEMSTRUCT& di) {
  const int ordinal = static_cast<int>(di.CtlID) - kIdBotao;
  if (ordinal < 0 || ordinal >= kBotoesMensagem) return;
  const auto b = static_cast<TBotoesMensagem>(ordinal);
  HDC dc = di.hDC;
  RECT r = di.rcItem;
  Preenche(dc, r, j.cores.centro);
  if (j.padrao == b) {
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    InflateRect(&r, -1, -1);
  }
  const bool apertado = (di.itemState & ODS_SELECTED) != 0;
  DrawEdge(dc, &r, apertado ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  if (apertado) OffsetRect(&r, 1, 1);
  const Imagem& g = j.glifos[static_cast<size_t>(ordinal)];
  const std::wstring caption = win32::Widen(Botao(b).caption);
  const int gy = r.top + (r.bottom - r.top - g.h) / 2;
  if (caption.empty()) {
    Desenha(dc, g, r.left + (r.right - r.left - g.w) / 2, gy);
  } else {
    Desenha(dc, g, r.left + j.s(5), gy);
    RECT t = r;
    t.left += j.s(5) + g.w + j.s(2);
    t.right -= j.s(3);
    HGDIOBJ velha = SelectObject(dc, j.fonteJanela.h);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor((di.itemState & ODS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    UINT fmt = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    if (di.itemState & ODS_NOACCEL) fmt |= DT_HIDEPREFIX;
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &t, fmt);
    SelectObject(dc, velha);
  }
  if (di.itemState & ODS_FOCUS) {
    RECT f = r;
    InflateRect(&f, -j.s(3), -j.s(3));
    DrawFocusRect(dc, &f);
  }
}

void NotaDeAjuda(HWND janela, int contexto) {
  const std::wstring t = L"Ajuda não instalada (contexto " + std::to_wstring(contexto) + L")";
  MessageBoxW(janela, t.c_str(), L"Ajuda", MB_OK | MB_ICONINFORMATION);
}

void Aperta(HWND h, Janela& j, TBotoesMensagem b) {
  if (b == BtAjuda) {
    if (j.opcoes->ajuda) {
      j.opcoes->ajuda(h, j.ajuda);
    } else {
      NotaDeAjuda(h, j.ajuda);
    }
    return;
  }
  EndDialog(h, ResultadoDoBotao(b).value_or(resultado_modal::kCancelar));
}

std::optional<TBotoesMensagem> BotaoDoControle(HWND janela, HWND controle) {
  if (!controle || GetParent(controle) != janela) return std::nullopt;
  const int ordinal = GetDlgCtrlID(controle) - kIdBotao;
  if (ordinal < 0 || ordinal >= kBotoesMensagem) return std::nullopt;
  return static_cast<TBotoesMensagem>(ordinal);
}

void Inicia(HWND h, Janela& j) {
  // Sizes first: the label's size decides the window's.
  HDC dc = GetDC(h);
  j.s.dpi = GetDeviceCaps(dc, LOGPIXELSY);
  if (j.s.dpi <= 0) j.s.dpi = 96;
  j.fonteJanela.h = CriaFonte(j.s(11), false, L"MS Sans Serif");
  j.fonteTexto.h = CriaFonte(j.s(16), true, L"Courier New");
  HGDIOBJ velha = SelectObject(dc, j.fonteTexto.h);
  RECT medida{0, 0, 0, 0};
  if (!j.texto.empty()) {
    DrawTextW(dc, j.texto.c_str(), static_cast<int>(j.texto.size()), &medida,
              kFormatoTexto | DT_CALCRECT);
  }
  SelectObject(dc, velha);
  ReleaseDC(h, dc);
  j.d = Dispoe({j.s.Volta(medida.right - medida.left), j.s.Volta(medida.bottom - medida.top)},
               j.botoes);

  j.cores = CoresDe(CorInicial(j.tipo));
  const RECT im = j.s(j.d.imagem);
  j.figura = Figura(InfoDoTipo(j.tipo).imagem, std::min(im.right - im.left, im.bottom - im.top));
  SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(j.fonteJanela.h), FALSE);

  // Centred on the desktop.
  const int w = j.s(j.d.janela.w);
  const int hh = j.s(j.d.janela.h);
  SetWindowPos(h, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - hh) / 2, w, hh, SWP_NOZORDER | SWP_NOACTIVATE);

  j.padrao = BotaoPadrao(j.botoes);
  j.cancelar = BotaoCancelar(j.botoes);
  HWND foco = nullptr;
  for (const PosicaoBotao& p : j.d.botoes) {
    const RECT r = j.s(p.r);
    const std::wstring caption = win32::Widen(Botao(p.botao).caption);
    const int ordinal = static_cast<int>(p.botao);
    HWND bt = CreateWindowExW(
        0, L"BUTTON", caption.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, r.left,
        r.top, r.right - r.left, r.bottom - r.top, h,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdBotao + ordinal)), nullptr, nullptr);
    SendMessageW(bt, WM_SETFONT, reinterpret_cast<WPARAM>(j.fonteJanela.h), FALSE);
    j.glifos[static_cast<size_t>(ordinal)] = Glifo(p.botao, j.s(kLadoGlifo));
    if (j.padrao == p.botao || !foco) foco = bt;
  }
  if (foco) SetFocus(foco);
  SetForegroundWindow(h);
}

INT_PTR CALLBACK Procedimento(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(h, DWLP_USER, lp);
      Inicia(h, *reinterpret_cast<Janela*>(lp));
      return FALSE;  // the focus is set
    }
    case WM_ERASEBKGND:
      SetWindowLongPtrW(h, DWLP_MSGRESULT, 1);
      return TRUE;
    case WM_PAINT:
      PintaComBuffer(h);
      return TRUE;
    case WM_PRINTCLIENT:
      Pinta(h, reinterpret_cast<HDC>(wp));
      return TRUE;
    case WM_DRAWITEM:
      if (Janela* j = DaJanela(h)) PintaBotao(*j, *reinterpret_cast<DRAWITEMSTRUCT*>(lp));
      return TRUE;
    case WM_COMMAND: {
      Janela* j = DaJanela(h);
      if (!j) return FALSE;
      const int id = LOWORD(wp);
      if (id == IDOK) {
        // Enter: the focused button, else the default one.
        if (auto b = BotaoDoControle(h, GetFocus())) {
          Aperta(h, *j, *b);
        } else if (j->padrao) {
          Aperta(h, *j, *j->padrao);
        }
        return TRUE;
      }
      if (id == IDCANCEL) {
        // Esc and a close request: the cancel button; with none, an Ok
        // button closes the window as cancelled; otherwise nothing.
        if (const auto r = ResultadoEsc(j->botoes)) EndDialog(h, *r);
        return TRUE;
      }
      const int ordinal = id - kIdBotao;
      if (HIWORD(wp) == BN_CLICKED && ordinal >= 0 && ordinal < kBotoesMensagem &&
          j->botoes.Tem(static_cast<TBotoesMensagem>(ordinal))) {
        Aperta(h, *j, static_cast<TBotoesMensagem>(ordinal));
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

// An empty popup dialog: no frame, no title bar; the buttons are created
// when it starts, once the label's size is known.
struct Modelo {
  alignas(4) WORD w[32] = {};
  Modelo() {
    auto* t = reinterpret_cast<DLGTEMPLATE*>(w);
    t->style = WS_POPUP | WS_CLIPCHILDREN | DS_NOIDLEMSG;
    t->dwExtendedStyle = 0;
    // Then: no menu, the dialog class, the caption.
    size_t i = sizeof(DLGTEMPLATE) / sizeof(WORD);
    w[i++] = 0;
    w[i++] = 0;
    for (const wchar_t* c = kTituloMensagem; *c; ++c) w[i++] = static_cast<WORD>(*c);
    w[i] = 0;
  }
};

// Only while the window is shown: the measures follow the screen's real
// density instead of being stretched by the system.
class ConscienteDoDpi {
 public:
  ConscienteDoDpi() {
    using Fn = HANDLE(WINAPI*)(HANDLE);
    if (HMODULE u = GetModuleHandleW(L"user32.dll")) {
      fn_ = reinterpret_cast<Fn>(
          reinterpret_cast<void*>(GetProcAddress(u, "SetThreadDpiAwarenessContext")));
    }
    // DPI_AWARENESS_CONTEXT_SYSTEM_AWARE: one density for the whole run,
    // no re-layout when the window changes screens.
    if (fn_) antes_ = fn_(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-2)));
  }
  ~ConscienteDoDpi() {
    if (fn_ && antes_) fn_(antes_);
  }
  ConscienteDoDpi(const ConscienteDoDpi&) = delete;
  ConscienteDoDpi& operator=(const ConscienteDoDpi&) = delete;

 private:
  HANDLE(WINAPI* fn_)(HANDLE) = nullptr;
  HANDLE antes_ = nullptr;
};

}  // namespace

Cor CorInicial(TTipoMensagem tipo) {
  const TipoMensagemInfo& info = InfoDoTipo(tipo);
  switch (info.origem) {
    case OrigemCor::Desktop:
      return DeRef(GetSysColor(COLOR_DESKTOP));
    case OrigemCor::Sombra3D:
      return DeRef(GetSysColor(COLOR_3DDKSHADOW));
    case OrigemCor::Fixa:
      break;
  }
  return info.cor;
}

int MostraMensagem(const std::string& texto, TTipoMensagem tipo, TMsgBotoes botoes, int ajuda,
                   const OpcoesMensagem& opcoes) {
  Janela j;
  j.texto = TextoDoRotulo(texto);
  j.tipo = tipo;
  j.botoes = BotoesQueFecham(botoes);
  j.ajuda = ajuda;
  j.opcoes = &opcoes;
  if (opcoes.bipe) {
    opcoes.bipe();
  } else {
    Beep(1000, 200);
  }
  ConscienteDoDpi dpi;
  static const Modelo modelo;
  const INT_PTR r = DialogBoxIndirectParamW(GetModuleHandleW(nullptr),
                                            reinterpret_cast<const DLGTEMPLATE*>(modelo.w), nullptr,
                                            Procedimento, reinterpret_cast<LPARAM>(&j));
  // The window could not be made: as if it had been closed.
  return r < 0 ? resultado_modal::kCancelar : static_cast<int>(r);
}

}  // namespace kurno::winui
