// Starting programs and documents through Kurnex in this process. The
// started program is real (mostra_args writes what it got); the tests wait
// for its file, never for a wait of the system.
#include "runner/comandos/programas.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/oscall.h"
#include "runner/roda_kurnex.h"

namespace kurno::testing {
namespace {

namespace sfs = std::filesystem;

const std::string kBom = "\xEF\xBB\xBF";

// What the started program wrote: its situation line and its arguments.
struct Visto {
  std::string situacao;
  std::vector<std::string> args;
};

// Waits for the started program's file (a real process, not a wait of
// Kurnex's), for at most twenty seconds.
std::optional<Visto> Espera(const std::string& arquivo) {
  for (int i = 0; i < 4000 && !sfs::exists(arquivo); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!sfs::exists(arquivo)) return std::nullopt;
  const std::string texto = ReadFile(arquivo);
  Visto v;
  const size_t nl = texto.find('\n');
  v.situacao = texto.substr(0, nl);
  for (size_t p = nl + 1; p < texto.size();) {
    const size_t z = texto.find('\0', p);
    v.args.push_back(texto.substr(p, z - p));
    p = z + 1;
  }
  return v;
}

// Children of this process that have ended and were not reaped.
int Zumbis() {
  int n = 0;
  const std::string eu = std::to_string(::getpid());
  for (const auto& e : sfs::directory_iterator("/proc")) {
    const std::string stat = ReadFile(e.path() / "stat");
    const size_t fim = stat.rfind(')');
    if (fim == std::string::npos || fim + 4 > stat.size()) continue;
    std::istringstream resto(stat.substr(fim + 2));
    std::string estado, pai;
    resto >> estado >> pai;
    n += estado == "Z" && pai == eu;
  }
  return n;
}

class Programas : public ::testing::Test {
 protected:
  void SetUp() override {
    saida_ = k_.Caminho("args.out");
    ::setenv("MOSTRA_ARGS_SAIDA", saida_.c_str(), 1);
  }
  void TearDown() override { ::unsetenv("MOSTRA_ARGS_SAIDA"); }

  RodaKurnex k_;
  std::string saida_;
  const std::string prog_ = MOSTRA_ARGS;
};

TEST(MontaLinha, PiecesSeparatedByOneBlankAndTrailingBlanksCut) {
  struct Caso {
    std::vector<std::string> pecas;
    const char* linha;
  } casos[] = {
      {{"prog", "-a", "-b"}, "prog -a -b"},
      {{"prog"}, "prog"},
      {{}, ""},
      {{"prog", "duas palavras"}, "prog duas palavras"},
      {{"prog", "", "x"}, "prog  x"},
      {{"prog", "a\t", " "}, "prog a"},
  };
  for (const auto& c : casos) EXPECT_EQ(comandos::MontaLinhaDeComando(c.pecas), c.linha);
}

// The command line is shown, then the program runs with its pieces as
// arguments: a field holding blanks becomes two, and quotes group as
// Windows groups them.
TEST_F(Programas, ExeShowsTheLineAndStartsTheProgram) {
  EXPECT_EQ(k_.Instrucoes(kBom + "EXE|" + prog_ + "|-a|duas palavras|\"com aspas\" x|ação"), 0);
  EXPECT_EQ(k_.Retorno(), "True\r\n");
  ASSERT_EQ(k_.ui.shown.size(), 1u);
  EXPECT_EQ(k_.ui.shown[0].kind, "info");
  EXPECT_EQ(k_.ui.shown[0].text, prog_ + " -a duas palavras \"com aspas\" x ação");
  auto v = Espera(saida_);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->args,
            (std::vector<std::string>{"-a", "duas", "palavras", "com aspas", "x", "ação"}));
}

// Started detached: a session of its own, no descriptor but 0 to 2, and not
// a child of this process, so it can never be left as a zombie here.
TEST_F(Programas, StartedDetachedWithoutZombie) {
  const int antes = Zumbis();
  EXPECT_EQ(k_.Instrucoes("EXEM|" + prog_ + "|x"), 0);
  EXPECT_EQ(k_.Retorno(), "True\r\n");
  EXPECT_TRUE(k_.ui.shown.empty());
  auto v = Espera(saida_);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->args, std::vector<std::string>{"x"});
  EXPECT_NE(v->situacao.find("sid=1 fds=3 "), std::string::npos) << v->situacao;
  EXPECT_EQ(v->situacao.find("ppid=" + std::to_string(::getpid())), std::string::npos);
  EXPECT_EQ(Zumbis(), antes);
}

TEST_F(Programas, MissingProgramFailsAtOnce) {
  struct Caso {
    std::string linha;
    const char* caixa;  // nullptr: none
  } casos[] = {
      {"EXE|" + k_.Caminho("nada.exe"), "Não foi possível executar o programa !"},
      {"EXEM|" + k_.Caminho("nada.exe") + "|-a", "Não foi possível executar o programa !"},
      {"EXE||", "Não foi possível executar o programa !"},
      {"EXEF|" + k_.Caminho("nada.pdf"), "Não foi possível abrir o arquivo !"},
      {"CMD", nullptr},
      {"CMD|", nullptr},
      {"CMD|programa-que-nao-existe-kurnex|a", nullptr},
      {"IMP|programa-que-nao-existe-kurnex", nullptr},
  };
  WriteFile(k_.Caminho("sem-permissao"), "x");
  for (const auto& c : casos) {
    k_.ui.shown.clear();
    EXPECT_EQ(k_.Instrucoes(c.linha), 0) << c.linha;
    // IMP writes no result file at all.
    if (c.linha.rfind("IMP", 0) != 0) {
      EXPECT_EQ(k_.Retorno(), "False\r\n") << c.linha;
    }
    if (c.caixa) {
      ASSERT_EQ(k_.ui.shown.size(), 1u) << c.linha;
      EXPECT_EQ(k_.ui.shown[0].kind, "error");
      EXPECT_EQ(k_.ui.shown[0].text, c.caixa);
    } else {
      EXPECT_TRUE(k_.ui.shown.empty()) << c.linha;
    }
    EXPECT_EQ(k_.clock.sleeps(), 0u);
  }
  // A file that cannot be executed is a failure seen at once too.
  EXPECT_EQ(k_.Instrucoes("EXEM|" + k_.Caminho("sem-permissao")), 0);
  EXPECT_EQ(k_.Retorno(), "False\r\n");
}

// The system refuses a new process (too many already): False at once,
// and the next start goes through.
TEST_F(Programas, RefusedStartIsAFailure) {
  oscall::Reset();
  oscall::FailNext(oscall::Call::kSpawn, 1, EAGAIN);
  EXPECT_EQ(k_.Instrucoes("EXEM|" + prog_ + "|x"), 0);
  EXPECT_EQ(k_.Retorno(), "False\r\n");
  EXPECT_FALSE(sfs::exists(saida_));
  EXPECT_EQ(k_.Instrucoes("EXEM|" + prog_ + "|y"), 0);
  EXPECT_EQ(k_.Retorno(), "True\r\n");
  auto v = Espera(saida_);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->args, std::vector<std::string>{"y"});
  EXPECT_EQ(oscall::Attempts(oscall::Call::kSpawn), 2u);
  oscall::Reset();
}

TEST_F(Programas, CmdAndImpStartTheLine) {
  EXPECT_EQ(k_.Instrucoes("CMD|" + prog_ + "|/c|copy|a.txt|b.txt"), 0);
  EXPECT_EQ(k_.Retorno(), "True\r\n");
  auto v = Espera(saida_);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->args, (std::vector<std::string>{"/c", "copy", "a.txt", "b.txt"}));

  sfs::remove(saida_);
  sfs::remove(k_.Caminho("instr.ret"));
  EXPECT_EQ(k_.Instrucoes("IMP|" + prog_ + "|/p|x.txt\r\nFEX|" + k_.Caminho("instr.txt")), 0);
  EXPECT_FALSE(k_.Retorno());  // an IMP line: no result file for the run
  v = Espera(saida_);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->args, (std::vector<std::string>{"/p", "x.txt"}));
}

TEST_F(Programas, DirectMode) {
  EXPECT_EQ(k_.Direto({"exe", prog_, "/x", "a b"}), 0);
  EXPECT_TRUE(k_.ui.shown.empty());
  auto v = Espera(saida_);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->args, (std::vector<std::string>{"/x", "a", "b"}));

  sfs::remove(saida_);
  EXPECT_EQ(k_.Direto({"CMD", prog_, "\"um só\""}), 0);
  v = Espera(saida_);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->args, (std::vector<std::string>{"um só"}));

  EXPECT_EQ(k_.Direto({"EXE"}), 0);
  ASSERT_EQ(k_.ui.shown.size(), 1u);
  EXPECT_EQ(k_.ui.shown[0].text, "Não foi possível executar o programa !");
  // Selected, without a direct action.
  k_.ui.shown.clear();
  EXPECT_EQ(k_.Direto({"EXEM", prog_}), 0);
  EXPECT_TRUE(k_.ui.shown.empty());
}

// The desktop's opener gets the document as one argument, by its full path.
TEST_F(Programas, ExefHandsTheDocumentToTheDesktopOpener) {
  sfs::create_directory(k_.Caminho("bin"));
  const std::string opener = k_.Caminho("bin/xdg-open");
  WriteFile(opener, "#!/bin/sh\nexec " + prog_ + " \"$@\"\n");
  ::chmod(opener.c_str(), 0755);
  WriteFile(k_.Caminho("nota fiscal.pdf"), "%PDF");
  const char* path = std::getenv("PATH");
  const std::string antes = path ? path : "";
  ::setenv("PATH", (k_.Caminho("bin") + ":" + antes).c_str(), 1);
  const int rc = k_.Instrucoes("EXEF|" + k_.Caminho("nota fiscal.pdf"));
  ::setenv("PATH", antes.c_str(), 1);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(k_.Retorno(), "True\r\n");
  auto v = Espera(saida_);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->args, std::vector<std::string>{k_.Caminho("nota fiscal.pdf")});
}

}  // namespace
}  // namespace kurno::testing
