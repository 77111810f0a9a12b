// The dialogs in Qt behind the commands: OPNF, SAVF with its overwrite
// question, OPND in direct mode; driven by their widgets' names.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "qt_apoio.h"
#include "runner/comandos/dialogos.h"
#include "runner/kurnex.h"
#include "support/fake_clock.h"
#include "support/process.h"
#include "ui/dialogos.h"
#include "ui/qt_ui.h"

namespace kurno::testing {
namespace {

namespace fs = std::filesystem;

// Checks that the active modal window is a QFileDialog with the expected object name; both checks
// are non-fatal, so on a mismatch the test goes on with whatever the cast returned.
QFileDialog* Dialogo(QWidget* janela, const char* nome) {
  auto* d = qobject_cast<QFileDialog*>(janela);
  EXPECT_NE(d, nullptr);
  EXPECT_EQ(janela->objectName(), nome);
  return d;
}

// Types a name into the dialog's name field and presses its confirm button.
void Digita(QWidget* janela, const QString& nome) {
  // Cleared first because the save dialog reopened after a Não still holds the name typed before,
  // and keyClicks would append to it instead of replacing it.
  auto* campo = Filho<QLineEdit>(janela, "fileNameEdit");
  campo->clear();
  QTest::keyClicks(campo, nome);
  QTest::keyClick(campo, Qt::Key_Return);
}

// Presses the dialog's confirm button, as a click would.
void Confirma(QWidget* janela) {
  auto* caixa = Filho<QDialogButtonBox>(janela, "buttonBox");
  // Clicks the Open-role button of the box named buttonBox under the given widget; the folder test
  // hands it the tree inside the window.
  QTest::mouseClick(caixa->button(QDialogButtonBox::Open), Qt::LeftButton);
}

class Dialogos : public ::testing::Test {
 protected:
  // App() creates the one QApplication on first use; pasta is the temporary folder with a trailing
  // slash, the form the commands take their folder in.
  void SetUp() override {
    App();
    pasta = dir.path().string() + "/";
  }
  TempDir dir;
  std::string pasta;
  qtui::QtUi ui;
};

TEST_F(Dialogos, OpnfOpensOnTheFirstFilter) {
  WriteFile(dir / "a.csv", "1");
  WriteFile(dir / "b.pdf", "2");
  // The step runs when the dialog becomes the active modal window, from inside that window's own
  // event loop, so the ARQ_OPNF call below blocks until the step confirms.
  Roteiro r({[&](QWidget* janela) {
    QFileDialog* d = Dialogo(janela, "OpenDialog");
    EXPECT_EQ(d->nameFilters(), (QStringList{QString::fromUtf8("Texto Dados (*.csv)"),
                                             QString::fromUtf8("Adobe Reader Relatório (*.pdf)")}));
    EXPECT_EQ(d->selectedNameFilter(), QStringLiteral("Texto Dados (*.csv)"));
    EXPECT_EQ(Filho<QComboBox>(janela, "fileTypeCombo")->currentIndex(), 0);
    EXPECT_EQ(fs::path(d->directory().absolutePath().toStdString()), dir.path());
    Captura(janela, "opnf");
    Digita(janela, QStringLiteral("a.csv"));
  }});
  // CSV;PDF gives one name filter per entry, in the same order, with the first selected; the
  // result text is the chosen file's full path.
  const Resultado res = comandos::ARQ_OPNF(ui, pasta, "CSV;PDF");
  EXPECT_TRUE(res.ok);
  EXPECT_EQ(res.texto, dir / "a.csv");
}

// Typing rel with the second filter selected gives rel.txt, which exists, so the overwrite
// question opens; Não brings the save dialog back with filter and name kept, and novo then becomes
// novo.txt.
TEST_F(Dialogos, SavfTakesTheChosenFiltersExtensionAndReopensAfterNao) {
  WriteFile(dir / "rel.txt", "antigo");
  Roteiro r({
      [&](QWidget* janela) {
        QFileDialog* d = Dialogo(janela, "SaveDialog");
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
        auto* tipos = Filho<QComboBox>(janela, "fileTypeCombo");
        EXPECT_EQ(tipos->currentIndex(), 0);
        tipos->setCurrentIndex(1);  // Arquivo Texto (*.txt)
        Captura(janela, "savf");
        Digita(janela, QStringLiteral("rel"));
      },
      [&](QWidget* janela) {
        // rel + .txt exists: the question, answered Não.
        EXPECT_EQ(janela->objectName(), "Mensagens");
        EXPECT_EQ(Filho<QLabel>(janela, "Mensagem")->text().toStdString(),
                  "O arquivo " + (dir / "rel.txt") +
                      " já existe.\nDeseja substituir o arquivo "
                      "existente ?");
        Captura(janela, "savf_substituir");
        QTest::mouseClick(Filho<QPushButton>(janela, "Nao"), Qt::LeftButton);
      },
      [&](QWidget* janela) {
        // Back on the filter and the name chosen last.
        Dialogo(janela, "SaveDialog");
        EXPECT_EQ(Filho<QComboBox>(janela, "fileTypeCombo")->currentIndex(), 1);
        EXPECT_EQ(Filho<QLineEdit>(janela, "fileNameEdit")->text(), QStringLiteral("rel"));
        Digita(janela, QStringLiteral("novo"));
      },
  });
  const Resultado res = comandos::ARQ_SAVF(ui, pasta, "PDF;TXT");
  EXPECT_TRUE(res.ok);
  EXPECT_EQ(res.texto, dir / "novo.txt");
  // The old content is still there, so answering Não wrote nothing over rel.txt.
  EXPECT_EQ(ReadFile(dir / "rel.txt"), "antigo");
}

TEST_F(Dialogos, SavfOverwriteAnsweredSimAndACancelGivesFalse) {
  WriteFile(dir / "rel.pdf", "antigo");
  {
    // With the first filter, PDF, rel becomes rel.pdf, which exists; Return takes the default Sim
    // and the command returns that path.
    Roteiro r({[&](QWidget* j) { Digita(j, QStringLiteral("rel")); },
               [&](QWidget* j) { QTest::keyClick(j, Qt::Key_Return); }});  // Sim is the default
    const Resultado res = comandos::ARQ_SAVF(ui, pasta, "PDF;TXT");
    EXPECT_TRUE(res.ok);
    EXPECT_EQ(res.texto, dir / "rel.pdf");
  }
  {
    // Here the name comes with its extension; Esc on the question answers Não, the dialog reopens,
    // and Esc there cancels, so the command reports False.
    Roteiro r({[&](QWidget* j) { Digita(j, QStringLiteral("rel.pdf")); },
               [&](QWidget* j) { QTest::keyClick(j, Qt::Key_Escape); },  // Não
               [&](QWidget* j) { QTest::keyClick(j, Qt::Key_Escape); }});
    const Resultado res = comandos::ARQ_SAVF(ui, pasta, "PDF;TXT");
    EXPECT_FALSE(res.ok);
    EXPECT_EQ(res.texto, "False");
  }
}

// In direct mode OPND opens the folder window at the given folder; confirming it ends kurnex with
// 0 and writes Dados.ret next to Dados, holding the folder's path and CR LF.
TEST_F(Dialogos, OpndDirectModeWritesDadosRetBesideTheFolder) {
  fs::create_directory(dir / "Dados");
  FakeClock clock;
  Roteiro r({[&](QWidget* janela) {
    EXPECT_EQ(janela->objectName(), "TShBrowse");
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Selecione a Pasta"));
    EXPECT_EQ(Filho<QLabel>(janela, "UserMessage")->text(), QStringLiteral("Pasta dos dados"));
    auto* arvore = Filho<QFileDialog>(janela, "Arvore");
    EXPECT_EQ(fs::path(arvore->directory().absolutePath().toStdString()), dir / "Dados");
    Captura(janela, "opnd");
    Confirma(arvore);
  }});
  const int rc = ExecutaKurnex({"kurnex", "OPND", dir / "Dados", "Pasta dos dados"}, ui, clock);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(ReadFile(dir / "Dados.ret"), (dir / "Dados") + "\r\n");
}

// The check refuses any path containing recusada, so the initial folder is turned down and OK
// greys; once the tree moves to the temporary folder, the same Return is accepted.
TEST_F(Dialogos, FolderCheckDecidesWhetherOkCanAccept) {
  fs::create_directory(dir / "recusada");
  PedidoPasta p;
  p.caption = "Pasta";
  p.initFolder = dir / "recusada";
  p.folderCheck = [](const std::string& f) { return f.find("recusada") == std::string::npos; };
  bool recusou = false;
  Roteiro r({[&](QWidget* janela) {
    auto* arvore = Filho<QFileDialog>(janela, "Arvore");
    auto* ok = Filho<QDialogButtonBox>(janela, "buttonBox")->button(QDialogButtonBox::Open);
    auto* nome = Filho<QLineEdit>(janela, "fileNameEdit");
    QTest::keyClick(nome, Qt::Key_Return);  // refused: the window stays, OK greyed
    recusou = janela->isVisible();
    EXPECT_FALSE(ok->isEnabled());
    // The centred position was handed back before showing.
    EXPECT_EQ(janela->pos(), QPoint(p.left, p.top));
    Captura(janela, "opnd_recusada");
    arvore->setDirectory(QString::fromStdString(pasta));
    QTest::keyClick(nome, Qt::Key_Return);
  }});
  std::string escolhida;
  // MostraPasta returns true with the accepted folder only after the second Return; recusou shows
  // that the first one left the window up.
  EXPECT_TRUE(qtui::MostraPasta(p, escolhida));
  EXPECT_TRUE(recusou);
  EXPECT_EQ(fs::path(escolhida), dir.path());
}

}  // namespace
}  // namespace kurno::testing
