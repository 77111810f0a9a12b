#include "support/roteiro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#ifndef KURNO_SCREENSHOT_DIR
#define KURNO_SCREENSHOT_DIR "screenshots"
#endif

namespace kurno::testing {

struct EstadoRoteiro {
  std::vector<Roteiro::Passo> passos;
  std::mutex m;
  std::condition_variable cv;
  std::deque<HWND> janelas;
  std::set<HWND> vistas;
  bool fim = false;
  size_t feitos = 0;
  HHOOK gancho = nullptr;
  HHOOK ganchoMensagens = nullptr;
  std::thread condutor;
};

namespace {

// The hook runs on the thread that shows the windows: the script that
// listens there.
thread_local EstadoRoteiro* tRoteiro = nullptr;

// The markers of Sincroniza: how many were posted and how many the
// windows' thread has taken.
struct Marcos {
  std::mutex m;
  std::condition_variable cv;
  WPARAM postados = 0, tomados = 0;
};
Marcos gMarcos;

UINT Marco() {
  static const UINT id = RegisterWindowMessageW(L"kurno.testes.roteiro.marco");
  return id;
}

LRESULT CALLBACK GanchoMensagens(int codigo, WPARAM wp, LPARAM lp) {
  const auto* msg = reinterpret_cast<const MSG*>(lp);
  if (codigo == HC_ACTION && wp == PM_REMOVE && msg->message == Marco()) {
    std::lock_guard l(gMarcos.m);
    gMarcos.tomados = std::max(gMarcos.tomados, msg->wParam);
    gMarcos.cv.notify_all();
  }
  return CallNextHookEx(nullptr, codigo, wp, lp);
}

LRESULT CALLBACK Gancho(int codigo, WPARAM wp, LPARAM lp) {
  // A top-level window has just been shown (its position change with
  // SWP_SHOWWINDOW has been handled).
  const auto* m = reinterpret_cast<const CWPRETSTRUCT*>(lp);
  if (codigo == HC_ACTION && tRoteiro && m->message == WM_WINDOWPOSCHANGED &&
      (reinterpret_cast<const WINDOWPOS*>(m->lParam)->flags & SWP_SHOWWINDOW) &&
      !(GetWindowLongW(m->hwnd, GWL_STYLE) & WS_CHILD)) {
    std::lock_guard l(tRoteiro->m);
    if (tRoteiro->vistas.insert(m->hwnd).second) {
      tRoteiro->janelas.push_back(m->hwnd);
      tRoteiro->cv.notify_all();
    }
  }
  return CallNextHookEx(nullptr, codigo, wp, lp);
}

void Conduz(EstadoRoteiro& e) {
  for (size_t i = 0; i < e.passos.size(); ++i) {
    HWND h;
    {
      std::unique_lock l(e.m);
      e.cv.wait(l, [&] { return e.fim || !e.janelas.empty(); });
      if (e.janelas.empty()) return;
      h = e.janelas.front();
      e.janelas.pop_front();
    }
    // Answered once the window's thread takes messages again: its modal
    // loop is running.
    SendMessageW(h, WM_NULL, 0, 0);
    e.passos[i](h);
    std::lock_guard l(e.m);
    e.feitos = i + 1;
  }
}

HWND Foco(HWND janela) {
  GUITHREADINFO gi{};
  gi.cbSize = sizeof gi;
  if (GetGUIThreadInfo(GetWindowThreadProcessId(janela, nullptr), &gi) && gi.hwndFocus) {
    return gi.hwndFocus;
  }
  return janela;
}

}  // namespace

Roteiro::Roteiro(std::vector<Passo> passos) : e_(new EstadoRoteiro) {
  e_->passos = std::move(passos);
  tRoteiro = e_;
  e_->gancho = SetWindowsHookExW(WH_CALLWNDPROCRET, Gancho, nullptr, GetCurrentThreadId());
  EXPECT_NE(e_->gancho, nullptr) << "SetWindowsHookEx: " << GetLastError();
  e_->ganchoMensagens =
      SetWindowsHookExW(WH_GETMESSAGE, GanchoMensagens, nullptr, GetCurrentThreadId());
  EXPECT_NE(e_->ganchoMensagens, nullptr) << "SetWindowsHookEx: " << GetLastError();
  e_->condutor = std::thread(Conduz, std::ref(*e_));
}

Roteiro::~Roteiro() {
  {
    std::lock_guard l(e_->m);
    e_->fim = true;
  }
  e_->cv.notify_all();
  e_->condutor.join();
  if (e_->gancho) UnhookWindowsHookEx(e_->gancho);
  if (e_->ganchoMensagens) UnhookWindowsHookEx(e_->ganchoMensagens);
  tRoteiro = nullptr;
  EXPECT_EQ(e_->feitos, e_->passos.size()) << "windows the script waited for never came";
  delete e_;
}

bool HaTela() {
  static const bool ha = [] {
    HWND h = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                             nullptr);
    if (h) DestroyWindow(h);
    return h != nullptr;
  }();
  return ha;
}

void Sincroniza(HWND janela) {
  // First the thread must be taking messages again (it may be finishing
  // what posted the messages waited for).
  SendMessageW(janela, WM_NULL, 0, 0);
  WPARAM n;
  {
    std::lock_guard l(gMarcos.m);
    n = ++gMarcos.postados;
  }
  if (!PostMessageW(janela, Marco(), n, 0)) return;  // no window: nothing to wait for
  std::unique_lock l(gMarcos.m);
  gMarcos.cv.wait(l, [&] { return gMarcos.tomados >= n; });
}

void Sinal::Avisa() {
  std::lock_guard l(m_);
  dado_ = true;
  cv_.notify_all();
}

void Sinal::Espera() {
  std::unique_lock l(m_);
  cv_.wait(l, [&] { return dado_; });
}

void Tecla(HWND janela, UINT vk) {
  HWND alvo = Foco(janela);
  PostMessageW(alvo, WM_KEYDOWN, vk, 1);
  PostMessageW(alvo, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
}

void Alt(HWND janela, wchar_t letra) {
  // Bit 29: the Alt key is down.
  PostMessageW(Foco(janela), WM_SYSCHAR, letra, 0x20000001);
}

void Clica(HWND janela, int id) {
  PostMessageW(GetDlgItem(janela, id), BM_CLICK, 0, 0);
}

namespace {

// Paints `w` and its children into `dc`, whose origin is the top window's
// corner: each window is asked to print itself (frame, background, client)
// where it sits, bottom child first.
void Imprime(HWND w, HDC dc, HWND topo) {
  if (!IsWindowVisible(w)) return;
  RECT r;
  GetWindowRect(w, &r);
  POINT canto{r.left, r.top};
  POINT cliente{0, 0};
  ClientToScreen(w, &cliente);
  RECT t;
  GetWindowRect(topo, &t);
  const int dx = t.left, dy = t.top;
  HRGN recorte = CreateRectRgn(r.left - dx, r.top - dy, r.right - dx, r.bottom - dy);
  SelectClipRgn(dc, recorte);
  SetViewportOrgEx(dc, canto.x - dx, canto.y - dy, nullptr);
  SendMessageW(w, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_NONCLIENT);
  SetViewportOrgEx(dc, cliente.x - dx, cliente.y - dy, nullptr);
  const bool desenhadoPeloPai =
      ClasseDe(w) == L"Button" && (GetWindowLongW(w, GWL_STYLE) & BS_TYPEMASK) == BS_OWNERDRAW;
  if (desenhadoPeloPai) {
    // Not every system passes a print on to the owner of an owner-drawn
    // button: ask the owner directly, as the button would when painting.
    DRAWITEMSTRUCT di{};
    di.CtlType = ODT_BUTTON;
    di.CtlID = static_cast<UINT>(GetDlgCtrlID(w));
    di.itemAction = ODA_DRAWENTIRE;
    GUITHREADINFO gi{};
    gi.cbSize = sizeof gi;
    GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &gi);
    if (gi.hwndFocus == w) di.itemState |= ODS_FOCUS;
    if (!IsWindowEnabled(w)) di.itemState |= ODS_DISABLED;
    di.hwndItem = w;
    di.hDC = dc;
    GetClientRect(w, &di.rcItem);
    SendMessageW(GetParent(w), WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
  } else {
    SendMessageW(w, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_ERASEBKGND | PRF_CLIENT);
  }
  SetViewportOrgEx(dc, 0, 0, nullptr);
  SelectClipRgn(dc, nullptr);
  DeleteObject(recorte);
  for (HWND f = GetWindow(GetWindow(w, GW_CHILD), GW_HWNDLAST); f; f = GetWindow(f, GW_HWNDPREV)) {
    Imprime(f, dc, topo);
  }
}

}  // namespace

namespace {

Quadro Copia(HWND janela, const std::function<void(HDC mem, const RECT& r)>& pinta) {
  RECT r;
  GetWindowRect(janela, &r);
  Quadro q;
  q.w = r.right - r.left;
  q.h = r.bottom - r.top;
  if (q.w <= 0 || q.h <= 0) return {};
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = q.w;
  bi.bmiHeader.biHeight = -q.h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  HDC tela = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(tela);
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ velho = SelectObject(mem, bmp);
  pinta(mem, r);
  GdiFlush();
  const auto* p = static_cast<const uint32_t*>(bits);
  q.px.assign(p, p + static_cast<size_t>(q.w) * q.h);
  for (auto& x : q.px) x &= 0xffffff;
  SelectObject(mem, velho);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, tela);
  return q;
}

}  // namespace

Quadro Captura(HWND janela) {
  // Printed into memory rather than read from the screen: the picture does
  // not depend on when the window last painted.
  return Copia(janela, [&](HDC mem, const RECT&) { Imprime(janela, mem, janela); });
}

Quadro CapturaDaTela(HWND janela) {
  RedrawWindow(janela, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Sincroniza(janela);
  return Copia(janela, [&](HDC mem, const RECT& r) {
    HDC tela = GetDC(nullptr);
    BitBlt(mem, 0, 0, r.right - r.left, r.bottom - r.top, tela, r.left, r.top, SRCCOPY);
    ReleaseDC(nullptr, tela);
  });
}

void SalvaCaptura(const Quadro& q, const std::string& nome) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::u8path(KURNO_SCREENSHOT_DIR), ec);
  const std::string caminho = std::string(KURNO_SCREENSHOT_DIR) + "\\" + nome + ".png";
  EXPECT_TRUE(EscrevePng(caminho, q)) << caminho;
}

std::wstring TextoDe(HWND janela) {
  std::wstring t(static_cast<size_t>(GetWindowTextLengthW(janela)) + 1, L'\0');
  t.resize(static_cast<size_t>(GetWindowTextW(janela, t.data(), static_cast<int>(t.size()))));
  return t;
}

std::wstring ClasseDe(HWND janela) {
  wchar_t c[256] = {};
  GetClassNameW(janela, c, 256);
  return c;
}

RECT RetanguloFilho(HWND janela, HWND filho) {
  RECT r;
  GetWindowRect(filho, &r);
  MapWindowPoints(nullptr, janela, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace kurno::testing
