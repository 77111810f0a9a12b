// The message window's toolkit-free rules: sizes, button positions, colours,
// default and cancel buttons, modal results; and the filter reading of the
// file dialogs.
#include <gtest/gtest.h>

#include "platform/ui_mensagem.h"
#include "ui/filtro.h"

namespace kurno {
namespace {

using enum TBotoesMensagem;

// The table's order is the enum's order, so each button's value is its index; the caption's '&'
// marks the Alt letter, and Ok and Ajuda carry 0 as the table's own modal result.
TEST(Botoes, TableInCreationOrderWithCaptionsNamesAndResults) {
  struct {
    TBotoesMensagem b;
    const char* caption;
    const char* nome;
    int resultado;
  } esperado[] = {
      {BtSim, "&Sim", "Sim", 6},
      {BtNao, "&Não", "Nao", 7},
      {BtOk, "&Ok", "Ok", 0},
      {BtCancelar, "&Cancelar", "Cancelar", 2},
      {BtAborte, "&Abortar", "Abortar", 3},
      {BtRepetir, "&Repetir", "Repetir", 4},
      {BtIgnorar, "&Ignorar", "Ignorar", 5},
      {BtTudo, "&Todos", "Todos", 8},
      {BtTudoNao, "T&udo Não", "Tudo_Nao", 9},
      {BtTudoSim, "Tu&do Sim", "Tudo_Sim", 10},
      {BtAjuda, "", "Ajuda", 0},
  };
  ASSERT_EQ(std::size(esperado), kBotoesTabela.size());
  for (size_t i = 0; i < kBotoesTabela.size(); ++i) {
    EXPECT_EQ(kBotoesTabela[i].botao, esperado[i].b);
    EXPECT_EQ(static_cast<size_t>(kBotoesTabela[i].botao), i);
    EXPECT_EQ(kBotoesTabela[i].caption, esperado[i].caption);
    EXPECT_EQ(kBotoesTabela[i].nome, esperado[i].nome);
    EXPECT_EQ(kBotoesTabela[i].resultadoModal, esperado[i].resultado);
  }
}

// An empty padrao or cancelar means no button has that role; an empty esc means Esc does not close
// the window.
struct CasoBotoes {
  const char* nome;
  TMsgBotoes botoes;
  std::optional<TBotoesMensagem> padrao;
  std::optional<TBotoesMensagem> cancelar;
  std::optional<int> esc;
};
// Lets gtest print the case name instead of the struct's bytes when a parameterised case fails.
void PrintTo(const CasoBotoes& c, std::ostream* os) {
  *os << c.nome;
}

class DefaultECancel : public ::testing::TestWithParam<CasoBotoes> {};

TEST_P(DefaultECancel, FollowTheButtonSet) {
  const CasoBotoes& c = GetParam();
  EXPECT_EQ(BotaoPadrao(c.botoes), c.padrao);
  EXPECT_EQ(BotaoCancelar(c.botoes), c.cancelar);
  EXPECT_EQ(ResultadoEsc(c.botoes), c.esc);
}

INSTANTIATE_TEST_SUITE_P(
    Conjuntos, DefaultECancel,
    ::testing::Values(
        CasoBotoes{"Ok", {BtOk}, BtOk, std::nullopt, 2},
        CasoBotoes{"SimNao", {BtSim, BtNao}, BtSim, BtNao, 7},
        CasoBotoes{"SimNaoCancelar", {BtSim, BtNao, BtCancelar}, BtSim, BtCancelar, 2},
        CasoBotoes{"OkCancelar", {BtOk, BtCancelar}, BtOk, BtCancelar, 2},
        CasoBotoes{"OkSim", {BtOk, BtSim}, BtOk, std::nullopt, 2},
        CasoBotoes{"AbortarRepetirIgnorar",
                   {BtAborte, BtRepetir, BtIgnorar},
                   BtRepetir,
                   std::nullopt,
                   std::nullopt},
        CasoBotoes{
            "Todos", {BtTudo, BtTudoSim, BtTudoNao}, std::nullopt, std::nullopt, std::nullopt},
        CasoBotoes{"NaoAjuda", {BtNao, BtAjuda}, std::nullopt, BtNao, 7},
        CasoBotoes{"Nenhum", {}, std::nullopt, std::nullopt, std::nullopt}));

// Ok shares Cancelar's result 2, and Ajuda yields no result, so pressing it leaves the window
// open.
TEST(Botoes, OkClosesAsCancelledAndAjudaDoesNotClose) {
  EXPECT_EQ(ResultadoDoBotao(BtOk), 2);
  EXPECT_EQ(ResultadoDoBotao(BtAjuda), std::nullopt);
  EXPECT_EQ(ResultadoDoBotao(BtSim), 6);
  EXPECT_EQ(ResultadoDoBotao(BtTudoSim), 10);
}

// Ok is added only when no button in the set closes the window. 0x7FF keeps the low 11 bits, one
// for each of the 11 table entries.
TEST(Botoes, ASetThatCannotCloseGetsOk) {
  EXPECT_EQ(BotoesQueFecham({}), TMsgBotoes{BtOk});
  EXPECT_EQ(BotoesQueFecham({BtAjuda}), (TMsgBotoes{BtAjuda, BtOk}));
  EXPECT_EQ(BotoesQueFecham({BtSim}), TMsgBotoes{BtSim});
  EXPECT_EQ(TMsgBotoes::DeBits(0xFFFF).Bits(), 0x7FFu);  // bits past BtAjuda dropped
}

// The expected x of each button is relative to the background panel, listed in table order
// whatever order the set was written in.
struct CasoPosicao {
  const char* nome;
  TMsgBotoes botoes;
  int largura;  // the window's
  std::vector<std::pair<TBotoesMensagem, int>> xs;
};
void PrintTo(const CasoPosicao& c, std::ostream* os) {
  *os << c.nome;
}

class Posicoes : public ::testing::TestWithParam<CasoPosicao> {};

// Worked case SimNao at 297: panel 285; two buttons take 75 + 4 + 75 = 154; (285 - 12 - 154) / 2 =
// 59.5 truncates to 59, then 59 + 79 = 138. Ajuda sits at x 0 and takes no part in the centring.
TEST_P(Posicoes, CentredFourApartInTableOrder) {
  const CasoPosicao& c = GetParam();
  const auto p = PosicoesBotoes(c.botoes, LarguraFundo(c.largura));
  ASSERT_EQ(p.size(), c.xs.size());
  for (size_t i = 0; i < p.size(); ++i) {
    EXPECT_EQ(p[i].botao, c.xs[i].first) << i;
    EXPECT_EQ(p[i].r.x, c.xs[i].second) << i;
    EXPECT_EQ(p[i].r.y, 8) << i;  // (41 - 25) / 2
    // Ajuda is the narrow button at 30; every other button is 75 wide.
    EXPECT_EQ(p[i].r.w, p[i].botao == BtAjuda ? 30 : 75);
    EXPECT_EQ(p[i].r.h, 25);
  }
}

// Background panel 297 - 12 = 285; one button: (285 - 12 - 75) / 2 = 99.
INSTANTIATE_TEST_SUITE_P(
    Conjuntos, Posicoes,
    ::testing::Values(CasoPosicao{"Ok", {BtOk}, 297, {{BtOk, 99}}},
                      CasoPosicao{"SimNao", {BtNao, BtSim}, 297, {{BtSim, 59}, {BtNao, 138}}},
                      CasoPosicao{"TresLargo",
                                  {BtSim, BtNao, BtCancelar},
                                  400,
                                  {{BtSim, 71}, {BtNao, 150}, {BtCancelar, 229}}},
                      CasoPosicao{"ComAjuda", {BtOk, BtAjuda}, 297, {{BtOk, 99}, {BtAjuda, 0}}},
                      CasoPosicao{"SoAjuda", {BtAjuda}, 297, {{BtAjuda, 0}}}));

// The cases fit w = max(297, label w + 36) and h = max(145, label h + 114), e.g. 262 gives 298 and
// 80 gives 194, while 31 still gives 145.
TEST(Tamanho, FixedUntilTheLabelOutgrowsIt) {
  struct {
    Tamanho rotulo;
    Tamanho janela;
  } casos[] = {
      {{10, 10}, {297, 145}},  {{261, 30}, {297, 145}}, {{262, 30}, {298, 145}},
      {{261, 31}, {297, 145}}, {{400, 80}, {436, 194}}, {{0, 0}, {297, 145}},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(TamanhoJanela(c.rotulo), c.janela) << c.rotulo.w << "x" << c.rotulo.h;
  }
}

// Each channel moves k percent of the way to the end colour, with the step rounded half away from
// zero. For example, red 210 + 45 * 0.1 = 4.5 gives 215, and white towards black at 10 gives 255 -
// 25.5, which is 229.
TEST(Cores, StepKOfAHundredRoundedPerChannel) {
  struct {
    Cor inicio;
    int k;
    Cor esperada;
  } casos[] = {
      // orange: green 128 + 12.7, blue 64 + 19.1
      {{255, 128, 64}, 10, {255, 141, 83}}, {{255, 128, 64}, 80, {255, 230, 217}},
      {{210, 0, 0}, 10, {215, 26, 26}},  // 4.5 and 25.5 round up
      {{210, 0, 0}, 80, {246, 204, 204}},   {{0, 128, 0}, 10, {26, 141, 26}},
      {{0, 128, 0}, 80, {204, 230, 204}},   {{1, 2, 3}, 0, {1, 2, 3}},
      {{1, 2, 3}, 100, {255, 255, 255}},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(CorDoPasso(c.inicio, kBranco, c.k), c.esperada) << c.k;
  }
  // Towards a darker end the rounding is symmetric.
  EXPECT_EQ(CorDoPasso({255, 255, 255}, {0, 0, 0}, 10), (Cor{229, 229, 229}));
  // The band keeps the start colour, the background is step 10 towards white and the centre panel
  // is step 80.
  const CoresMensagem m = CoresDe({255, 128, 64});
  EXPECT_EQ(m.faixa, (Cor{255, 128, 64}));
  EXPECT_EQ(m.fundo, (Cor{255, 141, 83}));
  EXPECT_EQ(m.centro, (Cor{255, 230, 217}));
}

// Confirmacao and Simples take their start colour from a system source instead of a fixed value,
// and Simples has no picture.
TEST(Tipos, StartColoursAndPictures) {
  EXPECT_EQ(InfoDoTipo(TTipoMensagem::MsAtencao).cor, (Cor{255, 128, 64}));
  EXPECT_EQ(InfoDoTipo(TTipoMensagem::MsErro).cor, (Cor{210, 0, 0}));
  EXPECT_EQ(InfoDoTipo(TTipoMensagem::MsInformacao).cor, (Cor{0, 128, 0}));
  EXPECT_EQ(InfoDoTipo(TTipoMensagem::MsConfirmacao).origem, OrigemCor::Desktop);
  EXPECT_EQ(InfoDoTipo(TTipoMensagem::MsSimples).origem, OrigemCor::Sombra3D);
  EXPECT_EQ(InfoDoTipo(TTipoMensagem::MsAtencao).imagem, "ATENCAO");
  EXPECT_EQ(InfoDoTipo(TTipoMensagem::MsErro).imagem, "ERRO");
  EXPECT_EQ(InfoDoTipo(TTipoMensagem::MsInformacao).imagem, "INFORMA");
  EXPECT_EQ(InfoDoTipo(TTipoMensagem::MsConfirmacao).imagem, "CONFIRMA");
  EXPECT_EQ(InfoDoTipo(TTipoMensagem::MsSimples).imagem, "");
}

// The text alternates description and pattern separated by '|'. A pattern's masks are split at ';'
// and trimmed, a missing pattern becomes "*", and an empty text gives no entries.
TEST(Filtro, EntriesAndTheirNameFilters) {
  struct {
    const char* filtro;
    std::vector<EntradaFiltro> entradas;
    std::vector<std::string> rotulos;
  } casos[] = {
      {"Todos (*.*)|*.*", {{"Todos (*.*)", {"*.*"}}}, {"Todos (*.*)"}},
      {"Texto Dados (*.csv)|*.csv|Adobe Reader Relatório (*.pdf)|*.pdf",
       {{"Texto Dados (*.csv)", {"*.csv"}}, {"Adobe Reader Relatório (*.pdf)", {"*.pdf"}}},
       {"Texto Dados (*.csv)", "Adobe Reader Relatório (*.pdf)"}},
      // Several masks; a description that does not show them gets them.
      {"Imagens|*.png; *.jpg", {{"Imagens", {"*.png", "*.jpg"}}}, {"Imagens (*.png *.jpg)"}},
      // A description claiming other masks than its pattern: the pattern wins.
      {"Texto (*.txt)|*.exe", {{"Texto (*.txt)", {"*.exe"}}}, {"Texto (*.txt) (*.exe)"}},
      {"Sem padrão", {{"Sem padrão", {"*"}}}, {"Sem padrão (*)"}},
      {"", {}, {}},
  };
  for (const auto& c : casos) {
    const auto e = LeFiltro(c.filtro);
    EXPECT_EQ(e, c.entradas) << c.filtro;
    std::vector<std::string> rotulos;
    // The label appends the pattern's masks in parentheses unless the description already ends
    // with exactly those masks.
    for (const auto& x : e) rotulos.push_back(RotuloComMascaras(x));
    EXPECT_EQ(rotulos, c.rotulos) << c.filtro;
  }
}

}  // namespace
}  // namespace kurno
