// The message window's class functions and the folder browser's wrapper,
// over the scripted user interface; and what the console answers.
#include <gtest/gtest.h>

#include "runner/comandos/dialogos.h"
#include "support/scripted_ui.h"

namespace kurno {
namespace {

using enum TBotoesMensagem;
using enum TTipoMensagem;

// Each class function adds one "mensagem" entry to shown, in call order, checked row by row
// against the table. MSG_Confirma uses the fixed text "Confirma ?".
TEST(TMensagens, EachClassFunctionShowsItsKindAndButtons) {
  ScriptedUi ui;
  TMensagens::MSG_Atencao(ui, "a");
  TMensagens::MSG_Erro(ui, "e");
  TMensagens::MSG_Informacao(ui, "i");
  TMensagens::MSG_Confirma(ui);
  TMensagens::MSG_Conf_Geral(ui, "g", 17);
  TMensagens::MSG_DLG(ui, "d", MsSimples, {BtAborte, BtRepetir, BtIgnorar}, 3);
  struct {
    const char* texto;
    TTipoMensagem tipo;
    TMsgBotoes botoes;
    int ajuda;
  } esperado[] = {
      {"a", MsAtencao, {BtOk}, 0},
      {"e", MsErro, {BtOk}, 0},
      {"i", MsInformacao, {BtOk}, 0},
      {"Confirma ?", MsConfirmacao, {BtSim, BtNao}, 0},
      {"g", MsConfirmacao, {BtSim, BtNao}, 17},
      {"d", MsSimples, {BtAborte, BtRepetir, BtIgnorar}, 3},
  };
  ASSERT_EQ(ui.shown.size(), std::size(esperado));
  for (size_t i = 0; i < std::size(esperado); ++i) {
    EXPECT_EQ(ui.shown[i].kind, "mensagem");
    EXPECT_EQ(ui.shown[i].text, esperado[i].texto);
    EXPECT_EQ(ui.shown[i].tipo, esperado[i].tipo) << i;
    EXPECT_EQ(ui.shown[i].botoes, esperado[i].botoes) << i;
    EXPECT_EQ(ui.shown[i].ajuda, esperado[i].ajuda) << i;
  }
}

// Only answer 6 counts as Sim. Answers 7, 2, 0 and 10 all read as false for both confirmation
// functions, while MSG_DLG hands back the raw answer, 9 here.
TEST(TMensagens, ConfirmationIsTrueOnlyForSim) {
  struct {
    int resposta;
    bool sim;
  } casos[] = {{6, true}, {7, false}, {2, false}, {0, false}, {10, false}};
  for (const auto& c : casos) {
    ScriptedUi ui;
    // Two answers are scripted because each of the two calls below uses one.
    ui.mensagemAnswers = {c.resposta, c.resposta};
    EXPECT_EQ(TMensagens::MSG_Conf_Geral(ui, "x", 0), c.sim) << c.resposta;
    EXPECT_EQ(TMensagens::MSG_Confirma(ui), c.sim) << c.resposta;
  }
  ScriptedUi ui;
  ui.mensagemAnswers = {9};
  EXPECT_EQ(TMensagens::MSG_DLG(ui, "x", MsAtencao, {BtTudoNao, BtTudoSim}, 0), 9);
}

// ConsoleUi answers as Esc would: 7 when Não is offered without Cancelar, else 2. Its three dialog
// calls return false and leave the folder string untouched.
TEST(ConsoleUi, AnswersAsTheEscKeyWould) {
  ConsoleUi ui;
  struct {
    TMsgBotoes botoes;
    int resposta;
  } casos[] = {
      {{BtSim, BtNao}, 7},
      {{BtSim, BtNao, BtCancelar}, 2},
      {{BtOk}, 2},
      {{BtSim}, 2},  // no Esc button: closed
      {{}, 2},       // nothing to close it with: an Ok is added
      {{BtAjuda}, 2},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(ui.Mensagem("m", MsConfirmacao, c.botoes, 0), c.resposta) << c.botoes.Bits();
  }
  PedidoPasta p;
  PedidoArquivo a;
  std::string f = "unchanged";
  EXPECT_FALSE(ui.BrowseFolder(p, f));
  EXPECT_FALSE(ui.OpenFile(a));
  EXPECT_FALSE(ui.SaveFile(a));
  EXPECT_EQ(f, "unchanged");
}

// TShBrowse copies its Caption, UserMessage and initial folder into the request. It wraps
// FolderCheck so the handler receives the TShBrowse itself, and reads back the Left and Top the UI
// set.
TEST(TShBrowse, PassesItsPropertiesAndKeepsThePositionUsed) {
  // A UI that centres the browser and asks the folder check about two
  // folders, as the real dialog does when the selection changes.
  struct Ui : ScriptedUi {
    std::vector<bool> respostas;
    bool BrowseFolder(PedidoPasta& p, std::string& folder) override {
      EXPECT_EQ(p.caption, "Título");
      EXPECT_EQ(p.userMessage, "Texto");
      EXPECT_EQ(p.initFolder, "/ini");
      for (const char* f : {"/ok", "/no"}) respostas.push_back(p.folderCheck(f));
      p.left = 120;
      p.top = 80;
      folder = "/ok";
      return true;
    }
  } ui;
  TShBrowse b(ui);
  // These are the defaults before the test overrides them.
  EXPECT_EQ(b.Caption, "Browse for Folder");
  EXPECT_EQ(b.UserMessage, "Select folder");
  b.Caption = "Título";
  b.UserMessage = "Texto";
  b.SetInitFolder("/ini");
  TShBrowse* sender = nullptr;
  b.FolderCheck = [&](TShBrowse& s, const std::string& f) {
    sender = &s;
    return f == "/ok";
  };
  ASSERT_TRUE(b.Execute());
  EXPECT_EQ(b.Folder(), "/ok");
  EXPECT_EQ(ui.respostas, (std::vector<bool>{true, false}));
  EXPECT_EQ(sender, &b);
  // After Execute, Left and Top hold the values the UI wrote into the request.
  EXPECT_EQ(b.Left, 120);
  EXPECT_EQ(b.Top, 80);
}

}  // namespace
}  // namespace kurno
