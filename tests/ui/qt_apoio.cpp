#include "qt_apoio.h"

#include <QDir>
#include <QStyleFactory>
#include <cstdlib>

#include "support/process.h"

namespace kurno::testing {

QApplication& App() {
  static int argc = 1;
  static char arg0[] = "ui_qt_tests";
  static char* argv[] = {arg0, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt wants a private runtime folder; the test's own.
    static TempDir runtime;
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.path().string()));
    auto* a = new QApplication(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    return a;
  }();
  return *app;
}

void Captura(QWidget* w, const std::string& nome) {
  const QString pasta = QStringLiteral(KURNO_SCREENSHOT_DIR);
  QDir().mkpath(pasta);
  const QString arquivo = pasta + u'/' + QString::fromStdString(nome) + QStringLiteral(".png");
  EXPECT_TRUE(w->grab().save(arquivo)) << arquivo.toStdString();
}

void Ativa(QWidget* w) {
  w->activateWindow();
  QApplication::setActiveWindow(w);
}

Roteiro::Roteiro(std::vector<Passo> passos) : passos_(std::move(passos)) {
  // Polled from the event loop of the modal window itself: each pass is
  // one turn of that loop, not a timed wait.
  timer_.setInterval(0);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Verifica(); });
  timer_.start();
}

Roteiro::~Roteiro() {
  EXPECT_EQ(feito_, passos_.size()) << "steps left: a window did not open";
}

void Roteiro::Verifica() {
  // The window of the previous step may close later (a mnemonic clicks its
  // button after Qt's press animation): wait for the next one.
  QWidget* w = QApplication::activeModalWidget();
  if (!w || !w->isVisible() || w == atual_.data()) return;
  if (feito_ >= passos_.size()) {
    ADD_FAILURE() << "unexpected window " << w->objectName().toStdString();
    if (auto* d = qobject_cast<QDialog*>(w)) d->done(-1);
    return;
  }
  atual_ = w;
  Ativa(w);
  passos_[feito_++](w);
}

}  // namespace kurno::testing

// Qt's font library keeps a cache for the life of the process; it is not
// ours to free.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
