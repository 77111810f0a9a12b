// CLOSE and QUIT against real X windows: the test starts its own Xvfb (a
// direct child on a display number the server picks, stopped by its pid)
// and draws each window with plain Xlib in a child process of its own, with
// _NET_WM_PID and WM_PROTOCOLS set. The window's process logs every client
// message it gets and leaves on a close request.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "janela_x11.h"
#include "runner/roda_kurnex.h"

extern char** environ;

namespace kurno::testing {
namespace {

// Reads up to a newline from `fd`, waiting at most 20 s.
std::string LeLinha(int fd) {
  std::string linha;
  char c;
  pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, 20000) == 1 && ::read(fd, &c, 1) == 1 && c != '\n') linha += c;
  return linha;
}

class Xvfb {
 public:
  Xvfb() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 3);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> a = {"Xvfb", "-displayfd", "3", "-nolisten",
                                  "tcp",  "-screen",    "0", "320x240x24"};
    std::vector<char*> argv;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    if (::posix_spawnp(&pid_, "Xvfb", &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[1]);
    if (pid_ > 0) {
      const std::string n = LeLinha(fds[0]);
      if (!n.empty()) display_ = ":" + n;
    }
    ::close(fds[0]);
  }
  ~Xvfb() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A window in a process of its own.
class Janela {
 public:
  // `netName`: _NET_WM_NAME in UTF-8; `wmName`: WM_NAME in ISO 8859-1
  // (either may be empty for none).
  Janela(const std::string& display, const std::string& netName, const std::string& wmName,
         const std::string& log) {
    int pronto[2];
    if (::pipe(pronto) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(pronto[0]);
      DesenhaJanela(display, netName, wmName, log, pronto[1]);
      ::_exit(3);
    }
    ::close(pronto[1]);
    pronta_ = LeLinha(pronto[0]) == "pronta";
    ::close(pronto[0]);
  }
  ~Janela() {
    if (pid_ > 0 && !terminou_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool pronta() const { return pronta_; }

  // How the process ended (waits at most 20 s; a window that stays is killed).
  int Fim() {
    int status = 0;
    for (int i = 0; i < 4000; ++i) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        terminou_ = true;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  bool pronta_ = false;
  bool terminou_ = false;
};

const std::string kBom = "\xEF\xBB\xBF";

class Janelas : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* d = std::getenv("DISPLAY");
    antes_ = d ? std::optional<std::string>(d) : std::nullopt;
    ASSERT_FALSE(x_->display().empty()) << "Xvfb did not start (is the xvfb package installed?)";
    ::setenv("DISPLAY", x_->display().c_str(), 1);
  }
  void TearDown() override {
    if (antes_) {
      ::setenv("DISPLAY", antes_->c_str(), 1);
    } else {
      ::unsetenv("DISPLAY");
    }
  }
  std::string Log() const { return ReadFile(k_.Caminho("janela.log")); }

  // One server for the suite, started when the suite runs (not when the
  // tests are only listed).
  static void SetUpTestSuite() { x_ = new Xvfb; }
  static void TearDownTestSuite() {
    delete x_;
    x_ = nullptr;
  }

  static Xvfb* x_;
  std::optional<std::string> antes_;
  RodaKurnex k_;
};
Xvfb* Janelas::x_ = nullptr;

TEST_F(Janelas, CloseReachesTheWindowWhoseTitleMatchesInAnotherCase) {
  Janela j(x_->display(), "Bloco de Notas - nota.txt", "", k_.Caminho("janela.log"));
  ASSERT_TRUE(j.pronta());
  EXPECT_EQ(k_.Instrucoes("CLOSE|BLOCO DE NOTAS - NOTA.TXT"), 0);
  EXPECT_EQ(k_.Retorno(), "True\r\n");
  const int fim = j.Fim();
  ASSERT_TRUE(WIFEXITED(fim)) << fim;
  EXPECT_EQ(WEXITSTATUS(fim), 0);
  EXPECT_EQ(Log(), "fechar\n");
}

TEST_F(Janelas, QuitEndsTheWindowsProcess) {
  Janela j(x_->display(), "Emissor de Notas", "", k_.Caminho("janela.log"));
  ASSERT_TRUE(j.pronta());
  EXPECT_EQ(k_.Instrucoes("QUIT|emissor de notas"), 0);
  EXPECT_EQ(k_.Retorno(), "True\r\n");
  const int fim = j.Fim();
  ASSERT_TRUE(WIFSIGNALED(fim)) << fim;
  EXPECT_EQ(WTERMSIG(fim), SIGTERM);
  EXPECT_EQ(Log(), "");
}

// An unknown title reaches no window: the window then gets exactly the one
// close request that names it, and its process was not ended before.
TEST_F(Janelas, UnknownTitleChangesNothing) {
  Janela j(x_->display(), "Caixa", "", k_.Caminho("janela.log"));
  ASSERT_TRUE(j.pronta());
  Janela semTitulo(x_->display(), "", "", k_.Caminho("sem-titulo.log"));
  ASSERT_TRUE(semTitulo.pronta());
  EXPECT_EQ(k_.Instrucoes("CLOSE|Nada Com Este Titulo\r\nQUIT|Caixa 2\r\nCLOSE||\r\nQUIT||"), 0);
  EXPECT_EQ(k_.Retorno(), "True\r\n");
  EXPECT_EQ(k_.Instrucoes("CLOSE|caixa"), 0);
  const int fim = j.Fim();
  ASSERT_TRUE(WIFEXITED(fim)) << fim;
  EXPECT_EQ(Log(), "fechar\n");
  // The untitled window got nothing from the empty titles.
  EXPECT_FALSE(std::filesystem::exists(k_.Caminho("sem-titulo.log")));
}

TEST_F(Janelas, AccentedTitlesMatch) {
  {
    Janela j(x_->display(), "Relatório Fiscal — Março", "", k_.Caminho("janela.log"));
    ASSERT_TRUE(j.pronta());
    EXPECT_EQ(k_.Instrucoes(kBom + "CLOSE|RELATÓRIO FISCAL — MARÇO"), 0);
    ASSERT_TRUE(WIFEXITED(j.Fim()));
  }
  // Only WM_NAME, in ISO 8859-1 ("Cálculo").
  Janela j(x_->display(), "", "C\xe1lculo", k_.Caminho("janela.log"));
  ASSERT_TRUE(j.pronta());
  EXPECT_EQ(k_.Instrucoes(kBom + "CLOSE|CÁLCULO"), 0);
  ASSERT_TRUE(WIFEXITED(j.Fim()));
  EXPECT_EQ(Log(), "fechar\nfechar\n");
}

// No display: no window exists and the result is True.
TEST_F(Janelas, WithoutADisplayNothingMatches) {
  ::unsetenv("DISPLAY");
  EXPECT_EQ(k_.Instrucoes("CLOSE|Caixa\r\nQUIT|Caixa"), 0);
  EXPECT_EQ(k_.Retorno(), "True\r\n");
}

}  // namespace
}  // namespace kurno::testing
