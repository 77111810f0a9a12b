// The Win32 library beside the program, opened through the program's own
// loader and used through the plain-C table, as kurnex.exe uses it; and
// which implementation each KURNEX_UI value chooses on Windows.
#include <gtest/gtest.h>

#include "platform/ui_plugin.h"
#include "support/roteiro.h"
#include "ui/win32/mensagens.h"

namespace kurno::testing {
namespace {

// The build's bin folder as wine sees it.
std::string PastaBin() {
  std::string p = KURNO_TEST_BIN_DIR;
  if (!p.empty() && p[0] == '/') {
    for (char& c : p) c = c == '/' ? '\\' : c;
    p = "Z:" + p;
  }
  return p;
}

TEST(Escolha, OnlyConsoleIsAValueAndQtSaysWhy) {
  EXPECT_EQ(PorQueSemJanelas(""), "");
  EXPECT_NE(PorQueSemJanelas("qt").find("qt"), std::string::npos);
  EXPECT_NE(PorQueSemJanelas("janelas").find("janelas"), std::string::npos);
}

class Biblioteca : public TesteComTela {};

TEST_F(Biblioteca, ShowsTheMessageWindowAndCrossesTheFolderCheck) {
  auto ui = CarregaUiPlugin(PastaBin() + "\\kurno_winui.dll");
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

}  // namespace
}  // namespace kurno::testing
