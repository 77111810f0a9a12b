// The library's one exported function: it starts Qt once and hands back the
// table of calls that the program's loader wraps as its UI service.
#include <xcb/xcb.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStyleFactory>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/ui_plugin_abi.h"
#include "ui/qt_ui.h"

namespace kurno::qtui {
namespace {

// Process-wide state, created by kurno_ui_abre and released by the table's last entry.
std::unique_ptr<QApplication> gApp;
std::unique_ptr<QtUi> gUi;
// QApplication keeps references to argc and argv for its whole life, so they need static storage.
int gArgc = 1;
char gArg0[] = "kurnex";
char* gArgv[] = {gArg0, nullptr};

// An unset variable and an empty one both give "".
std::string Ambiente(const char* nome) {
  const char* v = std::getenv(nome);
  return v ? v : "";
}

// The platform Qt will pick: QT_QPA_PLATFORM's first choice, else Wayland
// in a Wayland session, else X11.
std::string Plataforma() {
  std::string p = Ambiente("QT_QPA_PLATFORM");
  // The value may list fallbacks after ';' or options after ':'; only the first name is kept. For
  // example, "wayland;xcb" gives "wayland" and "xcb:opt" gives "xcb". With no separator, npos
  // keeps the whole text.
  p = p.substr(0, p.find_first_of(";:"));
  if (!p.empty()) return p;
  // Both a Wayland display and a Wayland session type are required; otherwise X11 is assumed.
  if (!Ambiente("WAYLAND_DISPLAY").empty() && Ambiente("XDG_SESSION_TYPE") == "wayland") {
    return "wayland";
  }
  return "xcb";
}

// Searches each QT_PLUGIN_PATH entry, then Qt's built-in plugin folder, for the platform's file.
// For example, "xcb" looks for <folder>/platforms/libqxcb.so. Empty entries, such as the one from
// an unset variable, are skipped.
bool PluginDaPlataforma(const std::string& p) {
  QStringList pastas = QString::fromLocal8Bit(qgetenv("QT_PLUGIN_PATH")).split(u':');
  pastas << QLibraryInfo::path(QLibraryInfo::PluginsPath);
  for (const QString& pasta : pastas) {
    if (!pasta.isEmpty() && QFileInfo::exists(pasta + QStringLiteral("/platforms/libq") +
                                              QString::fromStdString(p) + QStringLiteral(".so"))) {
      return true;
    }
  }
  return false;
}

// Qt ends the process when its platform cannot start; find out first, so
// that the program can go on on the console.
std::string PorQueNaoInicia() {
  const std::string p = Plataforma();
  if (!PluginDaPlataforma(p)) return "o Qt não tem a plataforma \"" + p + "\"";
  if (p == "xcb") {
    // A null display name means xcb reads DISPLAY. xcb_connect hands back a connection object even
    // on failure, and that object must still be disconnected.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool falhou = xcb_connection_has_error(c) != 0;
    xcb_disconnect(c);
    if (falhou) return "não há conexão com a tela X \"" + Ambiente("DISPLAY") + "\"";
  }
  // An empty text means Qt can be started. Only xcb is probed for a live display.
  return {};
}

// Qt's own notes would reach the console of a program that writes nothing
// there in normal operation; only its errors pass.
void Notas(QtMsgType tipo, const QMessageLogContext&, const QString& texto) {
  // Debug, info and warning messages are dropped.
  if (tipo == QtCriticalMsg || tipo == QtFatalMsg) {
    std::fprintf(stderr, "Qt: %s\n", texto.toLocal8Bit().constData());
  }
}

// Truncates to fit and always terminates. For example, n = 8 and "abcdefghij" gives "abcdefg"
// followed by NUL. A null or zero-sized buffer is left untouched.
void PoeErro(char* erro, size_t n, const std::string& texto) {
  if (!erro || n == 0) return;
  const size_t k = std::min(n - 1, texto.size());
  std::memcpy(erro, texto.data(), k);
  erro[k] = '\0';
}

// Returns f's result, or `falha` if anything is thrown. `falha` must have f's return type.
template <typename F>
auto Protegido(F f, decltype(f()) falha) -> decltype(f()) {
  // No exception may leave the library.
  try {
    return f();
  } catch (...) {
    return falha;
  }
}

// Bridges the C request to PedidoPasta. The C check receives its context plus a pointer and
// length, and any nonzero reply accepts the folder.
int Pasta(KurnoUiPasta* c, KurnoUiTexto poe, void* destino) {
  return Protegido(
      [&] {
        PedidoPasta p;
        p.caption = c->caption;
        p.userMessage = c->userMessage;
        p.initFolder = c->initFolder;
        p.left = c->left;
        p.top = c->top;
        if (c->folderCheck) {
          p.folderCheck = [c](const std::string& f) {
            return c->folderCheck(c->folderCheckContexto, f.data(), f.size()) != 0;
          };
        }
        std::string folder;
        const bool ok = gUi->BrowseFolder(p, folder);
        // The position is written back even when the user cancels, so the caller can reopen at the
        // same place.
        c->left = p.left;
        c->top = p.top;
        // The folder goes out through the caller's callback as a pointer and length; nothing is
        // returned to own.
        if (ok) poe(destino, folder.data(), folder.size());
        return ok ? 1 : 0;
      },
      0);
}

int Arquivo(bool salva, KurnoUiArquivo* c, KurnoUiTexto poe, void* destino) {
  return Protegido(
      [&] {
        // The filter index and name are copied back only on success; a cancelled dialog leaves the
        // caller's struct unchanged.
        PedidoArquivo p{c->filtro, c->filterIndex, c->initialDir, c->fileName};
        const bool ok = salva ? gUi->SaveFile(p) : gUi->OpenFile(p);
        if (!ok) return 0;
        c->filterIndex = p.filterIndex;
        poe(destino, p.fileName.data(), p.fileName.size());
        return 1;
      },
      0);
}

// Entries are positional and must follow KurnoUiApi's field order, starting with the ABI number.
const KurnoUiApi kApi = {
    KURNO_UI_ABI,
    [](int tipo, const char* texto) {
      Protegido(
          [&] {
            // Type 0 is an error box, 1 an information box, and any other value a plain box.
            if (tipo == 0)
              gUi->ErrorBox(texto);
            else if (tipo == 1)
              gUi->InfoBox(texto);
            else
              gUi->PlainBox(texto);
            return 0;
          },
          0);
    },
    [](const char* texto, int tipo, uint32_t botoes, int ajuda) {
      // If the window throws, the answer is kCancelar.
      return Protegido(
          [&] {
            return gUi->Mensagem(texto, static_cast<TTipoMensagem>(tipo),
                                 TMsgBotoes::DeBits(botoes), ajuda);
          },
          static_cast<int>(resultado_modal::kCancelar));
    },
    Pasta,
    [](KurnoUiArquivo* c, KurnoUiTexto poe, void* d) { return Arquivo(false, c, poe, d); },
    [](KurnoUiArquivo* c, KurnoUiTexto poe, void* d) { return Arquivo(true, c, poe, d); },
    [] {
      // The UI object is released before the application it needs. A later kurno_ui_abre can
      // create both again.
      gUi.reset();
      gApp.reset();
    },
};

}  // namespace
}  // namespace kurno::qtui

extern "C" __attribute__((visibility("default"))) const KurnoUiApi* kurno_ui_abre(uint32_t abi,
                                                                                  char* erro,
                                                                                  size_t n) {
  using namespace kurno::qtui;
  // A mismatched ABI returns null with the reason in `erro`, before anything is started.
  if (abi != KURNO_UI_ABI) {
    PoeErro(erro, n, "a biblioteca fala outra versão da interface (" + std::to_string(abi) + ")");
    return nullptr;
  }
  // An existing QApplication in the process is reused as it is, without this library's message
  // handler or style. Qt ends the process if its platform fails, so the probe must run before
  // construction.
  if (!QApplication::instance()) {
    const std::string porque = PorQueNaoInicia();
    if (!porque.empty()) {
      PoeErro(erro, n, porque);
      return nullptr;
    }
    qInstallMessageHandler(Notas);
    gApp = std::make_unique<QApplication>(gArgc, gArgv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  }
  // Every successful call returns the same static table.
  if (!gUi) gUi = std::make_unique<QtUi>();
  return &kApi;
}
