// The runner's rules, with a command table of scripted handlers so that every
// rule is seen apart from what the real commands do.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/errors.h"
#include "runner/kurnex.h"
#include "support/process.h"

namespace kurno {
namespace {

using enum TTipoRotina;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// What the scripted handlers saw, in order.
std::vector<std::vector<std::string>> gChamadas;

bool Verdadeiro(Contexto& c) {
  gChamadas.push_back(c.campos);
  return true;
}
bool Falso(Contexto& c) {
  gChamadas.push_back(c.campos);
  return false;
}
// Stands for a command that hands back a text: the text is field 1.
bool ComTexto(Contexto& c) {
  gChamadas.push_back(c.campos);
  c.strRetorno = c.Campo(1);
  return true;
}
// Fills the text and then fails with an error that escapes.
bool ComTextoEErro(Contexto& c) {
  c.strRetorno = "parcial";
  throw KurnoError("EInOutError", "falhou");
}

const Acoes& TabelaDeTeste(TTipoRotina t) {
  static const Acoes verdadeiro{Verdadeiro, nullptr}, falso{Falso, nullptr},
      texto{ComTexto, nullptr}, erro{ComTextoEErro, nullptr}, nada{nullptr, nullptr};
  switch (t) {
    case trFExist:  // FEX|1 succeeds, FEX|0 fails
      return verdadeiro;
    case trCopia:
      return falso;
    case trIniM:
      return texto;
    case trStatM:
      return erro;
    case trImprime:
    case trDir:
    case trDirD:
      return verdadeiro;
    default:
      return nada;
  }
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
  Kurnex k({"kurnex", caminho}, ui, clock);
  k.acoes = TabelaDeTeste;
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
        Caso{"erro_no_comando_guarda_texto", "FEX|a\r\nSTATM|1|2|3\r\n", "parcial\r\n", true,
             1},
        Caso{"so_cr", "COP|a|b\rFEX|a\r", "True\r\n", false, 2}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(Runner, HandlersGetTheFieldsAsTheyStand) {
  TempDir dir;
  const std::string caminho = dir / "i";
  WriteFile(caminho, "fex| a |b||\nDIRD|x|y|z|\n");
  ScriptedUi ui;
  FakeClock clock;
  Kurnex k({"kurnex", caminho}, ui, clock);
  k.acoes = TabelaDeTeste;
  gChamadas.clear();
  ExecutaInstrucoes(k, caminho);
  ASSERT_EQ(gChamadas.size(), 2u);
  EXPECT_EQ(gChamadas[0], (std::vector<std::string>{"fex", " a ", "b", ""}));
  EXPECT_EQ(gChamadas[1], (std::vector<std::string>{"DIRD", "x", "y", "z"}));
  EXPECT_EQ(ReadFile(dir / "i.ret"), "True\r\n");
}

TEST(Runner, ResultTextIsWrittenInTheAnsiCodePage) {
  TempDir dir;
  TDM::TrataResultado(dir / "r.txt", false, "[NFE]\r\nPasta=C:\\Notas\\Ação");
  EXPECT_EQ(ReadFile(dir / "r.ret"), "[NFE]\r\nPasta=C:\\Notas\\A\xE7\xE3o\r\n");
  TDM::TrataResultado(dir / "r.txt", true, "");
  EXPECT_EQ(ReadFile(dir / "r.ret"), "True\r\n");
}

}  // namespace
}  // namespace kurno
