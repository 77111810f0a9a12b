// The Win32 library beside the program, opened through the program's own
// loader and used through the plain-C table, as kurnex.exe uses it; and
// which implementation each KURNEX_UI value chooses on Windows.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui_plugin.h"
#include "support/process.h"
#include "support/roteiro.h"
#include "ui/win32/mensagens.h"

namespace kurno::testing {
namespace {

std::string Kurnex() {
  return BinDir() + "\\kurnex.exe";
}

TEST(Escolha, OnlyConsoleIsAValueAndQtSaysWhy) {
  EXPECT_EQ(PorQueSemJanelas(""), "");
  EXPECT_NE(PorQueSemJanelas("qt").find("qt"), std::string::npos);
  EXPECT_NE(PorQueSemJanelas("janelas").find("janelas"), std::string::npos);
}

class Biblioteca : public TesteComTela {};

TEST_F(Biblioteca, ShowsTheMessageWindowAndCrossesTheFolderCheck) {
  auto ui = CarregaUiPlugin(BinDir() + "\\kurno_winui.dll");
  ASSERT_TRUE(ui) << ui.error().message;
  {
    Roteiro r({[](HWND j) {
      EXPECT_EQ(TextoDe(j), winui::kTituloMensagem);
      Tecla(j, VK_ESCAPE);
    }});
    EXPECT_EQ((*ui)->Mensagem("Substituir?", TTipoMensagem::MsConfirmacao,
                              {TBotoesMensagem::BtSim, TBotoesMensagem::BtNao}, 0),
              7);
  }
  // The check is the program's function, called from the library's side
  // through the table; a throwing check counts as a refusal there.
  PedidoPasta p;
  p.initFolder = "C:\\windows";
  int chamadas = 0;
  Sinal perguntou;
  p.folderCheck = [&](const std::string&) -> bool {
    ++chamadas;
    perguntou.Avisa();
    throw std::runtime_error("recusa");
  };
  Roteiro r({[&](HWND d) {
    perguntou.Espera();
    Sincroniza(d);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDOK)));
    Tecla(d, VK_ESCAPE);
  }});
  std::string pasta;
  EXPECT_FALSE((*ui)->BrowseFolder(p, pasta));
  EXPECT_GT(chamadas, 0);
}

// KURNEX_UI=qt means nothing on Windows: one line says so and the console
// answers (a dialog counts as cancelled), no window is shown.
TEST(ProgramaSemJanelas, QtIsRefusedWithOneLineAndTheConsoleAnswers) {
  TempDir d;
  const RunResult r = testing::Run({Kurnex(), "OPND", d / "Dados", "Pasta"}, {"KURNEX_UI=qt"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find("KURNEX_UI=\"qt\""), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(ReadFile(d / "Dados.ret"), "False\r\n");
}

}  // namespace
}  // namespace kurno::testing
