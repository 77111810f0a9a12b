// An instruction file with OPNF and one with SAVF, run by the built kurnex
// on a real X server (Xvfb, Qt's xcb platform), the dialogs answered as a
// person would: keys typed into the real windows with xdotool.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QImage>
#include <filesystem>

#include "support/process.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace kurno::testing {
namespace {

namespace fs = std::filesystem;

pid_t Inicia(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             posix_spawn_file_actions_t* fa = nullptr) {
  std::vector<std::string> store;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string nome = entry.substr(0, entry.find('='));
    bool trocado = false;
    for (const auto& o : env) trocado |= o.substr(0, o.find('=')) == nome;
    if (!trocado) store.push_back(entry);
  }
  store.insert(store.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (auto& e : store) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (auto& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argp[0], fa, nullptr, argp.data(), envp.data()) != 0) return -1;
  return pid;
}

int Espera(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// An X server of the test's own, a direct child on a display number it
// picks itself; it tells the number once it accepts connections.
class Xvfb {
 public:
  Xvfb() {
    int p[2];
    if (pipe(p) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, p[1], 3);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_ = Inicia({"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                  {}, &fa);
    posix_spawn_file_actions_destroy(&fa);
    close(p[1]);
    char c;
    std::string numero;
    while (read(p[0], &c, 1) == 1 && c != '\n') numero += c;
    close(p[0]);
    if (!numero.empty()) display_ = ":" + numero;
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      Espera(pid_);
    }
  }
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Saves the whole X screen as <build>/screenshots/<nome>.png.
void Captura(const std::string& display, const std::string& nome) {
  Display* d = XOpenDisplay(display.c_str());
  ASSERT_NE(d, nullptr);
  const Window raiz = DefaultRootWindow(d);
  XWindowAttributes a;
  XGetWindowAttributes(d, raiz, &a);
  XImage* img = XGetImage(d, raiz, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  ASSERT_NE(img, nullptr);
  const QImage q(reinterpret_cast<const uchar*>(img->data), a.width, a.height, img->bytes_per_line,
                 QImage::Format_RGB32);
  const QString pasta = QStringLiteral(KURNO_SCREENSHOT_DIR);
  QDir().mkpath(pasta);
  EXPECT_TRUE(q.save(pasta + u'/' + QString::fromStdString(nome) + QStringLiteral(".png")));
  XDestroyImage(img);
  XCloseDisplay(d);
}

class NoXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
    fs::create_directory(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all);
    env = {
        "DISPLAY=" + x.Display(), "KURNEX_UI=qt",
        "QT_QPA_PLATFORM=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR=" + (dir / "runtime"),
        "KURNO_CODEPAGE=",
        // Qt's font library keeps a cache for the life of the process.
        "LSAN_OPTIONS=print_suppressions=0:suppressions=" + SourceDir() + "/tests/ui/lsan_qt.supp"};
  }
  // Finds the visible window whose title matches, clicks its corner (with
  // no window manager, that is how it gets the keyboard), types `texto`
  // (xdotool's type takes every word after it) and then presses `tecla`.
  void Teclas(const std::string& titulo, const std::string& texto, const std::string& tecla,
              const std::string& captura = {}) {
    const std::vector<std::string> display = {"DISPLAY=" + x.Display()};
    if (!captura.empty()) {
      Espera(Inicia({"xdotool", "search", "--sync", "--onlyvisible", "--name", titulo}, display));
      Captura(x.Display(), captura);
    }
    std::vector<std::string> a = {
        "xdotool", "search", "--sync", "--onlyvisible", "--name", titulo, "mousemove", "--window",
        "%1",      "4",      "4",      "click",         "1"};
    if (!texto.empty()) a.insert(a.end(), {"type", "--delay", "30", texto});
    EXPECT_EQ(Espera(Inicia(a, display)), 0) << titulo;
    EXPECT_EQ(Espera(Inicia({"xdotool", "key", tecla}, display)), 0) << tecla;
  }
  pid_t Kurnex(const std::string& instrucoes) {
    WriteFile(dir / "instr.txt", instrucoes);
    return Inicia({BinDir() + "/kurnex", dir / "instr.txt"}, env);
  }

  Xvfb x;
  TempDir dir;
  std::vector<std::string> env;
};

TEST_F(NoXvfb, OpnfAnsweredByTypingAName) {
  WriteFile(dir / "nota.txt", "x");
  WriteFile(dir / "outra.csv", "x");
  const pid_t k = Kurnex("OPNF|" + dir.path().string() + "/|TXT|CSV\r\n");
  // Qt's open dialog has no title of its own beyond the toolkit's "Open".
  Teclas("^Open$", "nota.txt", "Return", "xvfb_opnf");
  EXPECT_EQ(Espera(k), 0);
  EXPECT_EQ(ReadFile(dir / "instr.ret"), (dir / "nota.txt") + "\r\n");
}

TEST_F(NoXvfb, SavfTypedNameTakesTheExtensionAndTheOverwriteIsConfirmed) {
  WriteFile(dir / "rel.pdf", "antigo");
  const pid_t k = Kurnex("SAVF|" + dir.path().string() + "/|PDF|TXT\r\n");
  Teclas("^Save As$", "rel", "Return");
  // rel.pdf exists: the message window asks. Esc answers Não, which reopens
  // the dialog on the name typed before; Return confirms it again, and
  // Return on the question answers Sim, its default button.
  Teclas("^Mensagens$", "", "Escape", "xvfb_savf_substituir");
  Teclas("^Save As$", "", "Return");
  Teclas("^Mensagens$", "", "Return");
  EXPECT_EQ(Espera(k), 0);
  EXPECT_EQ(ReadFile(dir / "instr.ret"), (dir / "rel.pdf") + "\r\n");
  EXPECT_EQ(ReadFile(dir / "rel.pdf"), "antigo");  // kurnex only names the file
}

}  // namespace
}  // namespace kurno::testing
