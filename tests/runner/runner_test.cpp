// The runner's rules, with a command table of scripted handlers so that every
// rule is seen apart from what the real commands do.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/errors.h"
#include "runner/kurnex.h"
#include "support/fake_clock.h"
#include "support/process.h"
#include "support/scripted_ui.h"

namespace kurno {
namespace {

using enum TTipoRotina;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// What the scripted handlers saw, in order.
std::vector<std::vector<std::string>> gChamadas;

void Registra(const Contexto& c) { gChamadas.emplace_back(c.campos.begin(), c.campos.end()); }

Resultado Verdadeiro(const Contexto& c) {
  Registra(c);
  return true;
}
Resultado Falso(const Contexto& c) {
  Registra(c);
  return false;
}
// Stands for a command that hands back a text: the text is field 1.
Resultado ComTexto(const Contexto& c) {
  Registra(c);
  return {true, c.Campo(1)};
}
// An error that escapes from a command.
Resultado ComErro(const Contexto&) { throw KurnoError("EInOutError", "falhou"); }

// The real table with every handler replaced by a scripted one.
TabelaComandos TabelaDeTeste() {
  TabelaComandos t = kComandos;
  for (Comando& c : t) c.instrucao = nullptr;
  auto poe = [&](TTipoRotina tipo, AcaoInstrucao a) {
    t[static_cast<size_t>(tipo) - 1].instrucao = a;
  };
  poe(trFExist, Verdadeiro);
  poe(trCopia, Falso);
  poe(trIniM, ComTexto);
  poe(trStatM, ComErro);   // a command that hands back a text
  poe(trDelTree, ComErro);  // one that does not
  poe(trImprime, Verdadeiro);
  poe(trDir, Verdadeiro);
  poe(trDirD, Verdadeiro);
  return t;
}

struct Caso {
  const char* nome;
  std::string instrucoes;
  const char* retorno;  // nullptr: no result file
  bool erro;            // an error escapes
  size_t chamadas;      // handlers that ran
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }

class Regras : public ::testing::TestWithParam<Caso> {};

TEST_P(Regras, ResultFileFollowsTheLastLine) {
  const Caso& c = GetParam();
  TempDir dir;
  const std::string caminho = dir / "instr.txt";
  WriteFile(caminho, c.instrucoes);
  ScriptedUi ui;
  FakeClock clock;
  const TabelaComandos tabela = TabelaDeTeste();
  Kurnex k({"kurnex", caminho}, ui, clock, tabela);
  gChamadas.clear();
  bool escapou = false;
  try {
    ExecutaInstrucoes(k, caminho);
  } catch (const KurnoError&) {
    escapou = true;
  }
  EXPECT_EQ(escapou, c.erro);
  EXPECT_EQ(gChamadas.size(), c.chamadas);
  const std::string ret = dir / "instr.ret";
  if (c.retorno) {
    EXPECT_EQ(ReadFile(ret), c.retorno);
  } else {
    EXPECT_FALSE(std::filesystem::exists(ret));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runner, Regras,
    ::testing::Values(
        Caso{"ok", "FEX|a\r\n", "True\r\n", false, 1},
        Caso{"falha", "COP|a|b\r\n", "False\r\n", false, 1},
        Caso{"falhas_depois_sucesso", "COP|a|b\r\nCOP|a|b\r\nFEX|a\r\n", "True\r\n", false, 3},
        Caso{"sucesso_depois_falha", "FEX|a\r\nCOP|a|b\r\n", "False\r\n", false, 2},
        Caso{"palavra_desconhecida_mantem", "FEX|a\r\nXYZ|1\r\n", "True\r\n", false, 1},
        Caso{"so_desconhecida", "XYZ|1\r\n", "False\r\n", false, 0},
        Caso{"desconhecida_com_branco", " FEX|a", "False\r\n", false, 0},
        Caso{"texto_do_resultado", "INIM|[MANAGER]\r\n", "[MANAGER]\r\n", false, 1},
        Caso{"texto_so_da_ultima_linha", "INIM|x\r\nFEX|a\r\n", "True\r\n", false, 2},
        Caso{"imp_suprime", "IMP|x\r\nFEX|a\r\n", nullptr, false, 2},
        Caso{"imp_suprime_falha", "COP|a|b\r\nIMP\r\nCOP|a|b", nullptr, false, 3},
        Caso{"vazio", "", nullptr, false, 0},
        Caso{"so_quebras", "\r\n", nullptr, true, 0},
        Caso{"campo_faltando", "FEX|a\r\nDIR\r\nCOP|a|b\r\n", "True\r\n", true, 1},
        Caso{"campo_faltando_dird", "FEX|a\r\nDIRD|x|y\r\n", "True\r\n", true, 1},
        Caso{"campo_vazio_conta", "DIRD||||\r\n", "True\r\n", false, 1},
        Caso{"linha_vazia_para", "FEX|a\r\n\r\nCOP|a|b\r\n", "True\r\n", true, 1},
        Caso{"falha_e_campo_faltando", "COP|a|b\r\nFEX\r\n", nullptr, true, 1},
        // An operation that hands back a text leaves "False" standing when
        // an error escapes it; the standing result is still True.
        Caso{"erro_em_operacao_com_texto", "FEX|a\r\nSTATM|1|2|3\r\n", "False\r\n", true, 1},
        Caso{"erro_em_comando_sem_texto", "FEX|a\r\nDELT|x\r\n", "True\r\n", true, 1},
        Caso{"comando_ausente_escapa", "FEX|a\r\nEXE|x\r\n", "True\r\n", true, 1},
        Caso{"so_cr", "COP|a|b\rFEX|a\r", "True\r\n", false, 2}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(Runner, HandlersGetTheFieldsAsTheyStand) {
  TempDir dir;
  const std::string caminho = dir / "i";
  WriteFile(caminho, "fex| a |b||\nDIRD|x|y|z|\n");
  ScriptedUi ui;
  FakeClock clock;
  const TabelaComandos tabela = TabelaDeTeste();
  Kurnex k({"kurnex", caminho}, ui, clock, tabela);
  gChamadas.clear();
  ExecutaInstrucoes(k, caminho);
  ASSERT_EQ(gChamadas.size(), 2u);
  EXPECT_EQ(gChamadas[0], (std::vector<std::string>{"fex", " a ", "b", ""}));
  EXPECT_EQ(gChamadas[1], (std::vector<std::string>{"DIRD", "x", "y", "z"}));
  EXPECT_EQ(ReadFile(dir / "i.ret"), "True\r\n");
}

TEST(Runner, ResultTextIsWrittenInTheAnsiCodePage) {
  TempDir dir;
  ScriptedUi ui;
  FakeClock clock;
  const TDM dm(ui, clock);
  dm.TrataResultado(dir / "r.txt", false, "[NFE]\r\nPasta=C:\\Notas\\Ação");
  EXPECT_EQ(ReadFile(dir / "r.ret"), "[NFE]\r\nPasta=C:\\Notas\\A\xE7\xE3o\r\n");
  dm.TrataResultado(dir / "r.txt", true, "");
  EXPECT_EQ(ReadFile(dir / "r.ret"), "True\r\n");
}

}  // namespace
}  // namespace kurno
