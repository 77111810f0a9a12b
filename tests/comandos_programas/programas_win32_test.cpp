// Starting programs (EXE, EXEM, CMD) through Kurnex in this process on
// Windows: CreateProcess splits nothing, the started program splits its own
// line; and closing windows (CLOSE, QUIT) of a top-level window this test
// makes in a thread of its own.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <thread>

#include "platform/windows.h"
#include "runner/roda_kurnex.h"
#include "support/env.h"

namespace kurno::testing {
namespace {

namespace sfs = std::filesystem;

struct Visto {
  std::string situacao;
  std::vector<std::string> args;
};

// Waits for the started program's file (a real process, not a wait of
// Kurnex's), for at most twenty seconds.
std::optional<Visto> Espera(const std::string& arquivo) {
  for (int i = 0; i < 4000 && !sfs::exists(Utf8Path(arquivo)); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!sfs::exists(Utf8Path(arquivo))) return std::nullopt;
  const std::string texto = ReadFile(arquivo);
  Visto v;
  const size_t nl = texto.find('\n');
  v.situacao = texto.substr(0, nl);
  for (size_t p = nl + 1; p < texto.size();) {
    const size_t z = texto.find('\0', p);
    v.args.push_back(texto.substr(p, z - p));
    p = z + 1;
  }
  return v;
}

class ProgramasWin32 : public ::testing::Test {
 protected:
  RodaKurnex k_;
  std::string saida_ = k_.Caminho("args.out");
  ScopedEnv env_{"MOSTRA_ARGS_SAIDA", saida_};
  const std::string prog_ = MOSTRA_ARGS;
};

TEST_F(ProgramasWin32, ExeStartsTheProgramThatSplitsItsOwnLine) {
  EXPECT_EQ(k_.Instrucoes("\xEF\xBB\xBF"
                          "EXE|" +
                          prog_ + "|-a|duas palavras|\"com aspas\" x|ação"),
            0);
  EXPECT_EQ(k_.Retorno(), "True\r\n");
  auto v = Espera(saida_);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->args,
            (std::vector<std::string>{"-a", "duas", "palavras", "com aspas", "x", "ação"}));
}

// Started with none of Kurnex's handles: a program must not keep Kurnex's
// files (its result file, its output) open after Kurnex ends.
TEST_F(ProgramasWin32, StartedWithoutKurnexsHandles) {
  EXPECT_EQ(k_.Instrucoes("EXEM|" + prog_ + "|x"), 0);
  EXPECT_EQ(k_.Retorno(), "True\r\n");
  auto v = Espera(saida_);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->args, std::vector<std::string>{"x"});
  EXPECT_EQ(v->situacao, "handles=0");
}

TEST_F(ProgramasWin32, CmdStartsTheLineAndAMissingProgramIsFalseAtOnce) {
  EXPECT_EQ(k_.Instrucoes("CMD|" + prog_ + "|/c|copy|a.txt|b.txt"), 0);
  EXPECT_EQ(k_.Retorno(), "True\r\n");
  auto v = Espera(saida_);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->args, (std::vector<std::string>{"/c", "copy", "a.txt", "b.txt"}));

  for (const std::string& linha :
       std::vector<std::string>{"EXE|" + k_.Caminho("nada.exe"), "EXEM|Z:\\nao\\existe.exe",
                                "CMD|programa-que-nao-existe-kurnex|a"}) {
    EXPECT_EQ(k_.Instrucoes(linha), 0) << linha;
    EXPECT_EQ(k_.Retorno(), "False\r\n") << linha;
    EXPECT_EQ(k_.clock.sleeps(), 0u);
  }
}

// A top-level window with a title, in a thread with its own message loop;
// records what reached it and how its loop ended.
class Janela {
 public:
  explicit Janela(std::wstring titulo) {
    std::promise<HWND> pronta;
    auto f = pronta.get_future();
    thread_ = std::thread([this, titulo, &pronta] { Roda(titulo, pronta); });
    hwnd_ = f.get();
  }
  ~Janela() {
    if (thread_.joinable()) {
      PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
      thread_.join();
    }
  }
  // Waits for the window's loop to end (the test's own thread, not a wait
  // of Kurnex's).
  void EsperaFim() { thread_.join(); }
  HWND hwnd() const { return hwnd_; }
  bool recebeuClose() const { return close_; }
  bool saiuPorQuit() const { return quit_; }

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<Janela*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (m == WM_CLOSE && self) self->close_ = true;
    if (m == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(h, m, w, l);
  }
  void Roda(const std::wstring& titulo, std::promise<HWND>& pronta) {
    threadId_ = GetCurrentThreadId();
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KurnoJanelaDeTeste";
    RegisterClassW(&wc);
    HWND h = CreateWindowExW(0, wc.lpszClassName, titulo.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 200,
                             100, nullptr, nullptr, wc.hInstance, nullptr);
    if (h) SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    pronta.set_value(h);
    if (!h) return;
    MSG msg;
    BOOL r;
    while ((r = GetMessageW(&msg, nullptr, 0, 0)) > 0) DispatchMessageW(&msg);
    // WM_QUIT straight from outside ends the loop with the window still there.
    quit_ = r == 0 && IsWindow(h);
    if (IsWindow(h)) DestroyWindow(h);
  }

  std::thread thread_;
  DWORD threadId_ = 0;
  HWND hwnd_ = nullptr;
  bool close_ = false;
  bool quit_ = false;
};

TEST(JanelasWin32, CloseReachesTheWindowAsItsCloseButtonWould) {
  Janela j(L"Kurno Teste Ação");
  ASSERT_TRUE(j.hwnd());
  RodaKurnex k;
  EXPECT_EQ(k.Instrucoes("\xEF\xBB\xBF"
                         "CLOSE|kurno teste AÇÃO"),
            0);
  EXPECT_EQ(k.Retorno(), "True\r\n");
  j.EsperaFim();
  EXPECT_TRUE(j.recebeuClose());
  EXPECT_FALSE(j.saiuPorQuit());
}

TEST(JanelasWin32, QuitEndsTheWindowsLoopWithoutAClose) {
  Janela j(L"Kurno Teste Quit");
  ASSERT_TRUE(j.hwnd());
  EXPECT_EQ(windows::PostToWindow("KURNO TESTE QUIT", windows::Request::kQuit).value_or(false),
            true);
  j.EsperaFim();
  EXPECT_FALSE(j.recebeuClose());
  EXPECT_TRUE(j.saiuPorQuit());
}

TEST(JanelasWin32, NoWindowWithThatTitle) {
  Janela j(L"Kurno Teste Outra");
  EXPECT_EQ(windows::PostToWindow("Kurno Teste Outr", windows::Request::kClose).value_or(true),
            false);
  EXPECT_EQ(windows::PostToWindow("", windows::Request::kClose).value_or(true), false);
  // Nothing to close is no failure of the command.
  RodaKurnex k;
  EXPECT_EQ(k.Instrucoes("CLOSE|Nenhuma janela assim"), 0);
  EXPECT_EQ(k.Retorno(), "True\r\n");
  EXPECT_FALSE(j.recebeuClose());
}

}  // namespace
}  // namespace kurno::testing
