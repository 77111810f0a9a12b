#include "ui/dialogos.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/filtro.h"

namespace kurno::qtui {
namespace {

QString Q(const std::string& s) {
  return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
std::string U(const QString& s) {
  return s.toUtf8().toStdString();
}

// The folder tree of the browser: it refuses to accept a folder that the
// folder check turns down, and greys its OK button while one is selected.
class ArvorePastas : public QFileDialog {
 public:
  ArvorePastas(QWidget* pai, const PedidoPasta& p) : QFileDialog(pai), pedido_(p) {
    setObjectName(QStringLiteral("Arvore"));
    setWindowFlags(Qt::Widget);
    setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::ShowDirsOnly);
    setFileMode(QFileDialog::Directory);
    if (!p.initFolder.empty()) setDirectory(Q(p.initFolder));
    if (pedido_.folderCheck) {
      // Queued: the dialog sets its button itself on the same changes, and
      // the check has the last word.
      const auto checa = [this] { Checa(); };
      connect(this, &QFileDialog::currentChanged, this, checa, Qt::QueuedConnection);
      connect(this, &QFileDialog::directoryEntered, this, checa, Qt::QueuedConnection);
      if (auto* nome = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        connect(nome, &QLineEdit::textChanged, this, checa, Qt::QueuedConnection);
      }
    }
  }
  void Checa() {
    if (auto* caixa = findChild<QDialogButtonBox*>()) {
      if (auto* ok = caixa->button(QDialogButtonBox::Open)) ok->setEnabled(Aceita());
    }
  }
  void accept() override {
    if (Aceita()) {
      QFileDialog::accept();
    } else {
      Checa();
    }
  }

 private:
  std::string Candidata() const {
    const QStringList s = selectedFiles();
    return U(s.isEmpty() ? directory().absolutePath() : s.first());
  }
  bool Aceita() const { return !pedido_.folderCheck || pedido_.folderCheck(Candidata()); }
  const PedidoPasta& pedido_;
};

QStringList FiltrosQt(const std::string& filtro) {
  QStringList r;
  for (const EntradaFiltro& e : LeFiltro(filtro)) r << Q(RotuloComMascaras(e));
  return r;
}

bool Arquivo(PedidoArquivo& p, QFileDialog::AcceptMode modo) {
  QFileDialog d;
  const bool salva = modo == QFileDialog::AcceptSave;
  d.setObjectName(QString::fromLatin1(salva ? kNomeSalvar : kNomeAbrir));
  // The overwrite question is the command's, asked in the system's own
  // message window.
  d.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
  d.setAcceptMode(modo);
  d.setFileMode(salva ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  const QStringList filtros = FiltrosQt(p.filtro);
  if (!filtros.isEmpty()) {
    d.setNameFilters(filtros);
    if (p.filterIndex >= 1 && p.filterIndex <= filtros.size()) {
      d.selectNameFilter(filtros[p.filterIndex - 1]);
    }
  }
  if (!p.initialDir.empty()) d.setDirectory(Q(p.initialDir));
  if (!p.fileName.empty()) d.selectFile(Q(p.fileName));
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
  p.fileName = U(d.selectedFiles().first());
  // The position of the entry the user ended on: the filter list is ours,
  // so the first entry with that text is the one.
  const qsizetype i = filtros.indexOf(d.selectedNameFilter());
  if (i >= 0) p.filterIndex = static_cast<int>(i) + 1;
  return true;
}

}  // namespace

bool MostraPasta(PedidoPasta& p, std::string& folder) {
  QDialog janela;
  janela.setObjectName(QString::fromLatin1(kNomePasta));
  if (!p.caption.empty()) janela.setWindowTitle(Q(p.caption));
  auto* layout = new QVBoxLayout(&janela);
  auto* mensagem = new QLabel(Q(p.userMessage), &janela);
  mensagem->setObjectName(QStringLiteral("UserMessage"));
  mensagem->setTextFormat(Qt::PlainText);
  mensagem->setWordWrap(true);
  layout->addWidget(mensagem);
  auto* arvore = new ArvorePastas(&janela, p);
  layout->addWidget(arvore);
  QObject::connect(arvore, &QDialog::finished, &janela, &QDialog::done);
  arvore->Checa();
  janela.adjustSize();
  // Unless a position was given, centred on the work area; the position
  // used is handed back.
  if (p.left == 0 && p.top == 0) {
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
      const QRect area = s->availableGeometry();
      p.left = area.x() + (area.width() - janela.width()) / 2;
      p.top = area.y() + (area.height() - janela.height()) / 2;
    }
  }
  janela.move(p.left, p.top);
  if (janela.exec() != QDialog::Accepted) return false;
  const QStringList escolha = arvore->selectedFiles();
  folder = U(escolha.isEmpty() ? arvore->directory().absolutePath() : escolha.first());
  return true;
}

bool MostraAbrir(PedidoArquivo& p) {
  return Arquivo(p, QFileDialog::AcceptOpen);
}
bool MostraSalvar(PedidoArquivo& p) {
  return Arquivo(p, QFileDialog::AcceptSave);
}

}  // namespace kurno::qtui
