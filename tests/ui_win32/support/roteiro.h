#pragma once
// Driving the windows that the test's own thread shows modally, through
// the Win32 API alone. A hook on the test's thread reports each top-level
// window as it is shown; a second thread waits for it, waits until the
// window's modal loop runs, and plays the next step of the script on it.
// Nothing is timed: each step starts when its window is there.
#include <gtest/gtest.h>
#include <windows.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "support/png.h"

namespace kurno::testing {

struct EstadoRoteiro;

// Whether windows can be made at all: wine needs an X display (DISPLAY;
// Xvfb through xvfb-run will do).
bool HaTela();
inline constexpr const char* kSemTela =
    "no display to draw windows on: run the Windows tests under xvfb-run";

// Tests that show windows: skipped, saying why, where none can be shown.
class TesteComTela : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaTela()) GTEST_SKIP() << kSemTela;
  }
};
template <typename T>
class TesteComTelaP : public ::testing::TestWithParam<T> {
 protected:
  void SetUp() override {
    if (!HaTela()) GTEST_SKIP() << kSemTela;
  }
};

class Roteiro {
 public:
  using Passo = std::function<void(HWND janela)>;
  // Starts listening on the calling thread: the next top-level windows that
  // it shows get the steps in order.
  explicit Roteiro(std::vector<Passo> passos);
  // Fails the test when steps were left without a window.
  ~Roteiro();
  Roteiro(const Roteiro&) = delete;
  Roteiro& operator=(const Roteiro&) = delete;

 private:
  EstadoRoteiro* e_;
};

// A one-time signal from the window's thread to the script's: the script
// waits for something that happens inside the window (a callback ran)
// before it looks at the window.
class Sinal {
 public:
  void Avisa();
  void Espera();

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool dado_ = false;
};

// Returns once `janela`'s thread takes messages again and has handled
// every message posted to it before (a marker posted behind them has been
// taken from its queue). Sent messages do not wait for posted ones; this
// does.
void Sincroniza(HWND janela);

// Input, posted as the keyboard would deliver it: to the window that has
// the focus in `janela`'s thread (else to `janela`).
void Tecla(HWND janela, UINT vk);
void Alt(HWND janela, wchar_t letra);  // Alt+letter: a control's mnemonic
// A click on the control `id` of `janela` (BM_CLICK, posted).
void Clica(HWND janela, int id);

// The window printed into memory by its own painting code (WM_PRINT, and
// WM_DRAWITEM for owner-drawn buttons): exact, whatever the screen shows.
Quadro Captura(HWND janela);
// The window as the screen shows it, after a repaint: for pictures of the
// system's own dialogs, whose controls do not all print themselves.
Quadro CapturaDaTela(HWND janela);
// Saves a capture as <screenshots>/<nome>.png; the folder is created.
void SalvaCaptura(const Quadro& q, const std::string& nome);

std::wstring TextoDe(HWND janela);
std::wstring ClasseDe(HWND janela);
// Client rectangle of child `filho` in `janela`'s client coordinates.
RECT RetanguloFilho(HWND janela, HWND filho);

}  // namespace kurno::testing
