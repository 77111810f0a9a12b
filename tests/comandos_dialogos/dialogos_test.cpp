// OPND, OPNF and SAVF through their instruction lines (and OPND's direct
// mode), with the dialogs answered by the scripted user interface.
#include <gtest/gtest.h>

#include <filesystem>

#include "runner/roda_kurnex.h"

namespace kurno::testing {
namespace {

using Resposta = ScriptedUi::Resposta;

// OPNF turns each extension word after the folder field into a "description (*.ext)|*.ext" pair,
// so CSV and PDF give the two-filter text checked below. The answer picks filter 2, yet the dialog
// still opened on filter 1. The result is the confirmed path as given, plus CR LF.
TEST(Opnf, OpensOnTheFirstFilterOfItsWordsAndReturnsTheChoice) {
  RodaKurnex k;
  k.ui.dialogAnswers = {ScriptedUi::Confirma(k.Expande("{D}nota.pdf"), 2)};
  EXPECT_EQ(k.Instrucoes("OPNF|{D}|CSV|PDF"), 0);
  EXPECT_EQ(k.Retorno(), k.Expande("{D}nota.pdf\r\n"));
  ASSERT_EQ(k.ui.shown.size(), 1u);
  const PedidoArquivo& pedido = k.ui.shown[0].arquivo;
  EXPECT_EQ(k.ui.shown[0].kind, "open");
  EXPECT_EQ(pedido.filtro, "Texto Dados (*.csv)|*.csv|Adobe Reader Relatório (*.pdf)|*.pdf");
  // The filter index is 1-based. OPNF always opens on the first filter, whichever filter the
  // answer then picks.
  EXPECT_EQ(pedido.filterIndex, 1);
  EXPECT_EQ(pedido.initialDir, k.Expande("{D}"));
  // OPNF passes only the folder as a starting point, never a file name.
  EXPECT_EQ(pedido.fileName, "");
}

TEST(Opnf, CancelledOrWithoutAFolderField) {
  RodaKurnex k;
  // With no answer scripted, ScriptedUi acts as a cancel. The result file then holds the text
  // False.
  EXPECT_EQ(k.Instrucoes("OPNF|{D}"), 0);  // cancelled (no answer scripted)
  EXPECT_EQ(k.Retorno(), "False\r\n");
  // With no extension words after the folder, the filter falls back to the single all-files pair.
  EXPECT_EQ(k.ui.shown.at(0).arquivo.filtro, "Todos (*.*)|*.*");
  // Field 1 is required: the run stops with exit code 1, no result file.
  RodaKurnex sem;
  // The required-field check runs before any dialog, so nothing is shown and no instr.ret is
  // written.
  EXPECT_EQ(sem.Instrucoes("OPNF"), 1);
  EXPECT_EQ(sem.Retorno(), std::nullopt);
  EXPECT_TRUE(sem.ui.shown.empty());
}

// One SAVF case: the instruction line, the name the save dialog confirms, the filter picked and
// the expected result. Each text is run through Expande so {D} becomes the test's temporary
// folder.
struct CasoSalva {
  const char* nome;
  const char* linha;
  const char* escolha;  // {D} for the folder
  int filtro;           // the filter chosen, 1-based
  const char* retorno;
};
// Lets gtest name each parameterised case by its nome when it reports a failure.
void PrintTo(const CasoSalva& c, std::ostream* os) {
  *os << c.nome;
}

class SalvaExtensao : public ::testing::TestWithParam<CasoSalva> {};

// The word at the chosen filter's position replaces the extension after the last dot of the file
// name, or is added when there is none, in lower case. For example, relatorio.doc saved with
// filter 1 of PDF|TXT becomes relatorio.pdf. An index past the words, or a word holding a
// separator, leaves the name as confirmed.
TEST_P(SalvaExtensao, TheChosenFiltersWordBecomesTheExtension) {
  const CasoSalva& c = GetParam();
  RodaKurnex k;
  k.ui.dialogAnswers = {ScriptedUi::Confirma(k.Expande(c.escolha), c.filtro)};
  EXPECT_EQ(k.Instrucoes(c.linha), 0);
  EXPECT_EQ(k.Retorno(), k.Expande(c.retorno));
  // A name that does not exist yet draws no overwrite question, so the save dialog is the only
  // thing shown.
  EXPECT_EQ(k.ui.shown.size(), 1u) << "no overwrite question for a new name";
}

INSTANTIATE_TEST_SUITE_P(
    Casos, SalvaExtensao,
    ::testing::Values(
        CasoSalva{"appended", "SAVF|{D}|PDF|TXT", "{D}relatorio", 2, "{D}relatorio.txt\r\n"},
        CasoSalva{"replaced", "SAVF|{D}|PDF|TXT", "{D}relatorio.doc", 1, "{D}relatorio.pdf\r\n"},
        CasoSalva{"last dot only", "SAVF|{D}|csv", "{D}a.b.c", 1, "{D}a.b.csv\r\n"},
        CasoSalva{"dot in a folder", "SAVF|{D}|TXT", "{D}x.d/nome", 1, "{D}x.d/nome.txt\r\n"},
        CasoSalva{"word in lower case", "SAVF|{D}|Xml", "{D}n", 1, "{D}n.xml\r\n"},
        CasoSalva{"ALL", "SAVF|{D}|ALL", "{D}n.txt", 1, "{D}n.all\r\n"},
        CasoSalva{"unknown word", "SAVF|{D}|LOG", "{D}n", 1, "{D}n.log\r\n"},
        // No extension field: the confirmed name as it is.
        CasoSalva{"no extension field", "SAVF|{D}", "{D}n.dat", 1, "{D}n.dat\r\n"},
        // A word that would move the name elsewhere is no extension.
        CasoSalva{"separator in the word", "SAVF|{D}|x/../../y", "{D}n", 1, "{D}n\r\n"},
        CasoSalva{"filter past the words", "SAVF|{D}|PDF", "{D}n", 3, "{D}n\r\n"}));

// The answer "rel" on filter 2 becomes rel.txt, which already exists. That raises a confirmation,
// and kSim lets the name through.
TEST(Savf, AnExistingFileIsReplacedOnlyAfterSim) {
  RodaKurnex k;
  WriteFile(k.Caminho("rel.txt"), "old");
  k.ui.dialogAnswers = {ScriptedUi::Confirma(k.Expande("{D}rel"), 2)};
  k.ui.mensagemAnswers = {resultado_modal::kSim};
  EXPECT_EQ(k.Instrucoes("SAVF|{D}|PDF|TXT"), 0);
  EXPECT_EQ(k.Retorno(), k.Expande("{D}rel.txt\r\n"));
  ASSERT_EQ(k.ui.shown.size(), 2u);
  const auto& pergunta = k.ui.shown[1];
  EXPECT_EQ(pergunta.kind, "mensagem");
  // The question holds the full path, then CR LF, then the replace prompt.
  EXPECT_EQ(pergunta.text, k.Expande("O arquivo {D}rel.txt já existe.\r\n"
                                     "Deseja substituir o arquivo existente ?"));
  EXPECT_EQ(pergunta.tipo, TTipoMensagem::MsConfirmacao);
  // The question offers Sim and Não only, as a confirmation with help context 0.
  EXPECT_EQ(pergunta.botoes, (TMsgBotoes{TBotoesMensagem::BtSim, TBotoesMensagem::BtNao}));
  EXPECT_EQ(pergunta.ajuda, 0);
}

// After Não, the save dialog opens again on the filter and name last confirmed, here filter 2 and
// "{D}rel" without its extension. The second answer picks filter 1, giving rel.pdf, which does not
// exist, so that name is returned.
TEST(Savf, NaoReopensTheDialogOnTheLastFilterAndName) {
  RodaKurnex k;
  WriteFile(k.Caminho("rel.txt"), "old");
  k.ui.dialogAnswers = {ScriptedUi::Confirma(k.Expande("{D}rel"), 2),
                        ScriptedUi::Confirma(k.Expande("{D}rel"), 1)};
  k.ui.mensagemAnswers = {7};  // Não
  EXPECT_EQ(k.Instrucoes("SAVF|{D}|PDF|TXT"), 0);
  EXPECT_EQ(k.Retorno(), k.Expande("{D}rel.pdf\r\n"));
  ASSERT_EQ(k.ui.shown.size(), 3u);
  // Only the first opening starts on filter 1 with an empty name.
  EXPECT_EQ(k.ui.shown[0].arquivo.filterIndex, 1);
  EXPECT_EQ(k.ui.shown[0].arquivo.fileName, "");
  EXPECT_EQ(k.ui.shown[2].kind, "save");
  EXPECT_EQ(k.ui.shown[2].arquivo.filterIndex, 2);
  EXPECT_EQ(k.ui.shown[2].arquivo.fileName, k.Expande("{D}rel"));
  EXPECT_EQ(k.ui.shown[2].arquivo.initialDir, k.Expande("{D}"));
}

// The first answer hits an existing rel.pdf. With no mensagem answer scripted, the question
// resolves as Não, and the reopened dialog is cancelled. The three entries are save, question,
// save.
TEST(Savf, NaoThenCancelGivesFalse) {
  RodaKurnex k;
  WriteFile(k.Caminho("rel.pdf"), "old");
  k.ui.dialogAnswers = {ScriptedUi::Confirma(k.Expande("{D}rel.pdf"), 1), ScriptedUi::Cancela()};
  // Esc on the question answers as Não.
  EXPECT_EQ(k.Instrucoes("SAVF|{D}|PDF"), 0);
  EXPECT_EQ(k.Retorno(), "False\r\n");
  EXPECT_EQ(k.ui.shown.size(), 3u);
}

// The overwrite question comes from the name existing, not from an extension being added. It is
// asked even when SAVF has no extension field.
TEST(Savf, NoExtensionFieldStillAsksBeforeReplacing) {
  RodaKurnex k;
  WriteFile(k.Caminho("x.dat"), "old");
  k.ui.dialogAnswers = {ScriptedUi::Confirma(k.Expande("{D}x.dat"), 1)};
  k.ui.mensagemAnswers = {resultado_modal::kSim};
  EXPECT_EQ(k.Instrucoes("SAVF|{D}"), 0);
  EXPECT_EQ(k.Retorno(), k.Expande("{D}x.dat\r\n"));
  EXPECT_EQ(k.ui.shown.size(), 2u);
}

// Field 1 is the browser's starting folder and field 2 its user message. The caption is always
// "Selecione a Pasta".
TEST(Opnd, InstructionLineShowsTheBrowserAndReturnsTheFolder) {
  struct Caso {
    const char* nome;
    std::vector<Resposta> respostas;
    const char* retorno;
  } casos[] = {
      {"chosen", {ScriptedUi::Confirma("{D}sub")}, "{D}sub\r\n"},
      {"blanks trimmed", {ScriptedUi::Confirma(" {D}sub \t")}, "{D}sub\r\n"},
      // An item without a file-system path: an empty text, so "True".
      {"no path", {ScriptedUi::Confirma("")}, "True\r\n"},
      {"cancelled", {ScriptedUi::Cancela()}, "False\r\n"},
  };
  for (auto& c : casos) {
    RodaKurnex k;
    // Each case gets a fresh RodaKurnex, and {D} depends on that runner's folder. That is why the
    // answers are expanded inside the loop.
    for (auto& r : c.respostas) r.escolha = k.Expande(r.escolha);
    k.ui.dialogAnswers = c.respostas;
    EXPECT_EQ(k.Instrucoes("OPND|{D}ini|Escolha a pasta"), 0) << c.nome;
    EXPECT_EQ(k.Retorno(), k.Expande(c.retorno)) << c.nome;
    ASSERT_EQ(k.ui.shown.size(), 1u);
    const PedidoPasta& p = k.ui.shown[0].pasta;
    EXPECT_EQ(p.caption, "Selecione a Pasta");
    EXPECT_EQ(p.userMessage, "Escolha a pasta");
    EXPECT_EQ(p.initFolder, k.Expande("{D}ini"));
    // The browser opens at position 0,0 with no folder check set.
    EXPECT_EQ(p.left, 0);
    EXPECT_EQ(p.top, 0);
    EXPECT_FALSE(p.folderCheck);
  }
}

// In direct mode the arguments come as a list. The result goes to a file named after the folder
// argument plus ".ret", so {D}Dados gives {D}Dados.ret.
TEST(Opnd, DirectModeWritesItsResultBesideTheFolderArgument) {
  RodaKurnex k;
  k.ui.dialogAnswers = {ScriptedUi::Confirma(k.Expande("{D}Dados/sub"))};
  EXPECT_EQ(k.Direto({"OPND", "{D}Dados", "Pasta dos dados"}), 0);
  EXPECT_EQ(ReadFile(k.Caminho("Dados.ret")), k.Expande("{D}Dados/sub\r\n"));
  EXPECT_EQ(k.ui.shown.at(0).pasta.userMessage, "Pasta dos dados");
  EXPECT_EQ(k.Retorno(), std::nullopt);  // no instruction file, no instr.ret

  // The folder is trimmed for the dialog; the result file is named after the
  // argument as it came.
  RodaKurnex t;
  // The command word matches in lower case too. No answer means cancel, so False goes to "Dados
  // .ret", which keeps the argument's trailing blank.
  EXPECT_EQ(t.Direto({"opnd", "{D}Dados ", "m"}), 0);
  EXPECT_EQ(t.ui.shown.at(0).pasta.initFolder, t.Expande("{D}Dados"));
  EXPECT_EQ(ReadFile(t.Caminho("Dados .ret")), "False\r\n");
}

}  // namespace
}  // namespace kurno::testing
