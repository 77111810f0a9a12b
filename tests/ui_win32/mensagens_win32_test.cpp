// The message window in Win32, shown for real (wine draws it on the test's
// X display) and driven through the Win32 API from a second thread: the
// modal results of the button sets, Enter, Esc and the Alt letters; the
// sizes, positions and colours that the rules give.
#include <gtest/gtest.h>

#include "platform/win32/wide.h"
#include "support/roteiro.h"
#include "ui/win32/mensagens.h"
#include "ui/win32/win_ui.h"

namespace kurno::testing {
namespace {

using namespace winui;
using enum TBotoesMensagem;
using enum TTipoMensagem;

int Id(TBotoesMensagem b) {
  return kIdBotao + static_cast<int>(b);
}

// What the user does in the window.
using Acao = std::function<void(HWND)>;
Acao Enter() {
  return [](HWND j) { Tecla(j, VK_RETURN); };
}
Acao Esc() {
  return [](HWND j) { Tecla(j, VK_ESCAPE); };
}
Acao AltDe(wchar_t letra) {
  return [letra](HWND j) { Alt(j, letra); };
}
Acao ClicaEm(TBotoesMensagem b) {
  return [b](HWND j) { Clica(j, Id(b)); };
}

struct CasoResposta {
  const char* nome;
  TMsgBotoes botoes;
  std::vector<Acao> acoes;  // the last one closes the window
  int resultado;
};
void PrintTo(const CasoResposta& c, std::ostream* os) {
  *os << c.nome;
}

class Respostas : public TesteComTelaP<CasoResposta> {};

TEST_P(Respostas, ModalResultOfTheButtonSet) {
  const CasoResposta& c = GetParam();
  int bipes = 0;
  OpcoesMensagem opcoes;
  opcoes.bipe = [&] { ++bipes; };
  std::vector<Roteiro::Passo> passos;
  passos.push_back([&](HWND j) {
    EXPECT_EQ(TextoDe(j), L"Mensagens");
    EXPECT_EQ(ClasseDe(j), L"#32770");
    // Posted in order: an action that wrongly closed the window would
    // change the result that the last one gives.
    for (const Acao& a : c.acoes) a(j);
  });
  Roteiro r(std::move(passos));
  EXPECT_EQ(MostraMensagem("Substituir o arquivo?", MsConfirmacao, c.botoes, 0, opcoes),
            c.resultado);
  EXPECT_EQ(bipes, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Conjuntos, Respostas,
    ::testing::Values(
        // MSG_Conf_Geral's buttons: Sim is the default, Não answers Esc.
        CasoResposta{"SimNao_ClickSim", {BtSim, BtNao}, {ClicaEm(BtSim)}, 6},
        CasoResposta{"SimNao_ClickNao", {BtSim, BtNao}, {ClicaEm(BtNao)}, 7},
        CasoResposta{"SimNao_Enter", {BtSim, BtNao}, {Enter()}, 6},
        CasoResposta{"SimNao_Esc", {BtSim, BtNao}, {Esc()}, 7},
        CasoResposta{"SimNao_AltS", {BtSim, BtNao}, {AltDe(L's')}, 6},
        CasoResposta{"SimNao_AltN", {BtSim, BtNao}, {AltDe(L'n')}, 7},
        // Cancelar takes Esc from Não; Sim stays the default.
        CasoResposta{"SimNaoCancelar_Esc", {BtSim, BtNao, BtCancelar}, {Esc()}, 2},
        CasoResposta{"SimNaoCancelar_Enter", {BtSim, BtNao, BtCancelar}, {Enter()}, 6},
        // Ok closes the window as cancelled, by Enter, Esc, Alt+O or a click.
        CasoResposta{"Ok_Enter", {BtOk}, {Enter()}, 2}, CasoResposta{"Ok_Esc", {BtOk}, {Esc()}, 2},
        CasoResposta{"Ok_AltO", {BtOk}, {AltDe(L'o')}, 2},
        CasoResposta{"Ok_Click", {BtOk}, {ClicaEm(BtOk)}, 2},
        // No cancel button and no Ok: Esc does nothing; Repetir is the
        // default.
        CasoResposta{"AbortarRepetirIgnorar_EscThenI",
                     {BtAborte, BtRepetir, BtIgnorar},
                     {Esc(), AltDe(L'i')},
                     5},
        CasoResposta{"AbortarRepetirIgnorar_Enter", {BtAborte, BtRepetir, BtIgnorar}, {Enter()}, 4},
        CasoResposta{
            "AbortarRepetirIgnorar_AltA", {BtAborte, BtRepetir, BtIgnorar}, {AltDe(L'a')}, 3},
        // The accelerators that are not first letters.
        CasoResposta{"Todos_AltU", {BtTudo, BtTudoNao, BtTudoSim}, {AltDe(L'u')}, 9},
        CasoResposta{"Todos_AltD", {BtTudo, BtTudoNao, BtTudoSim}, {AltDe(L'd')}, 10},
        CasoResposta{"Todos_AltT", {BtTudo, BtTudoNao, BtTudoSim}, {AltDe(L't')}, 8},
        // A set that could not close the window gets an Ok button.
        CasoResposta{"Vazio_Enter", {}, {Enter()}, 2}),
    [](const auto& info) { return std::string(info.param.nome); });

class Ajuda : public TesteComTela {};

TEST_F(Ajuda, ShowsTheHelpContextAndLeavesTheWindowOpen) {
  std::vector<int> contextos;
  OpcoesMensagem opcoes;
  opcoes.bipe = [] {};
  opcoes.ajuda = [&](HWND, int contexto) { contextos.push_back(contexto); };
  Roteiro r({[&](HWND j) {
    // Handled in order: had the help button closed the window, Sim's
    // click would find none and the result would not be Sim's.
    Clica(j, Id(BtAjuda));
    Clica(j, Id(BtSim));
  }});
  EXPECT_EQ(MostraMensagem("Texto", MsConfirmacao, {BtSim, BtNao, BtAjuda}, 77, opcoes), 6);
  EXPECT_EQ(contextos, std::vector<int>{77});
}

// A capture's pixel as a colour.
Cor Pixel(const Quadro& q, int x, int y) {
  const uint32_t p = q.Em(x, y);
  return {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)};
}
std::string Texto(Cor c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// Where the rules put things, for a window of width `w`: the inner panels
// start at border + panel border.
constexpr int kDentro = medidas::kBorda + medidas::kBordaFundo;

struct CasoAparencia {
  const char* nome;
  TTipoMensagem tipo;
  TMsgBotoes botoes;
  const char* texto;
};
void PrintTo(const CasoAparencia& c, std::ostream* os) {
  *os << c.nome;
}

class Aparencia : public TesteComTelaP<CasoAparencia> {};

TEST_P(Aparencia, SizesPositionsAndColoursFollowTheRules) {
  const CasoAparencia& c = GetParam();
  OpcoesMensagem opcoes;
  opcoes.bipe = [] {};
  Roteiro r({[&](HWND j) {
    RECT jr;
    GetWindowRect(j, &jr);
    const int w = jr.right - jr.left, h = jr.bottom - jr.top;
    // The window's size: the label's, through the sizing rule. The label
    // is measured here with the same font, independently of the window.
    HDC dc = GetDC(j);
    HFONT f =
        CreateFontW(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Courier New");
    HGDIOBJ velha = SelectObject(dc, f);
    std::wstring t;
    for (wchar_t ch : win32::Widen(c.texto)) {
      if (ch != L'\r') t += ch;  // the texts here end lines with CR LF
    }
    RECT medida{};
    DrawTextW(dc, t.c_str(), -1, &medida, DT_CALCRECT | DT_CENTER | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, velha);
    DeleteObject(f);
    ReleaseDC(j, dc);
    const Tamanho esperado = TamanhoJanela({medida.right, medida.bottom});
    EXPECT_EQ(w, esperado.w);
    EXPECT_EQ(h, esperado.h);
    // Centred on the screen.
    EXPECT_EQ(jr.left, (GetSystemMetrics(SM_CXSCREEN) - w) / 2);
    EXPECT_EQ(jr.top, (GetSystemMetrics(SM_CYSCREEN) - h) / 2);

    // The buttons where the rules put them, inside the button band.
    const int fundo = LarguraFundo(w);
    const int faixaBotoesY = h - medidas::kBorda - medidas::kBordaFundo - medidas::kAlturaFaixa;
    for (const PosicaoBotao& p : PosicoesBotoes(BotoesQueFecham(c.botoes), fundo)) {
      HWND bt = GetDlgItem(j, Id(p.botao));
      ASSERT_NE(bt, nullptr) << Botao(p.botao).nome;
      const RECT br = RetanguloFilho(j, bt);
      EXPECT_EQ(br.left, kDentro + p.r.x) << Botao(p.botao).nome;
      EXPECT_EQ(br.top, faixaBotoesY + p.r.y) << Botao(p.botao).nome;
      EXPECT_EQ(br.right - br.left, p.r.w) << Botao(p.botao).nome;
      EXPECT_EQ(br.bottom - br.top, p.r.h) << Botao(p.botao).nome;
    }

    // The colours, read back from the painted window.
    const Quadro q = Captura(j);
    ASSERT_EQ(q.w, w);
    SalvaCaptura(q, std::string("mensagem_") + c.nome);
    const CoresMensagem cores = CoresDe(CorInicial(c.tipo));
    EXPECT_EQ(Texto(Pixel(q, 2, 2)), Texto(kBranco)) << "window border";
    EXPECT_EQ(Texto(Pixel(q, medidas::kBorda + 1, h / 2)), Texto(cores.fundo)) << "background";
    EXPECT_EQ(Texto(Pixel(q, kDentro + 1, kDentro + medidas::kAlturaFaixa)), Texto(cores.faixa))
        << "first line";
    EXPECT_EQ(Texto(Pixel(q, kDentro + 1, kDentro + medidas::kAlturaFaixa + 2)),
              Texto(cores.centro))
        << "centre panel";
    // Stripe i of the top band has colour i * 100 / 99 of the gradient.
    const int iw = fundo - 2 * medidas::kBordaFundo;
    for (int i : {0, 10, 50, 80}) {
      const int x = kDentro + i * iw / 100;
      EXPECT_EQ(Texto(Pixel(q, x, kDentro + 1)),
                Texto(CorDoPasso(cores.faixa, kBranco, i * 100 / 99)))
          << "top band, stripe " << i;
      EXPECT_EQ(Texto(Pixel(q, x, faixaBotoesY + 1)),
                Texto(CorDoPasso(cores.faixa, kBranco, i * 100 / 99)))
          << "button band, stripe " << i;
    }
    // The picture covers the middle of its place with its own colours;
    // without one, the band's stripe shows through.
    const int px = kDentro + iw - medidas::kImagem.w / 2 - 5;
    const int py = kDentro + medidas::kImagem.h / 2;
    int faixa = 0;
    while ((faixa + 1) * iw / 100 <= px - kDentro) ++faixa;
    const Cor listra = CorDoPasso(cores.faixa, kBranco, faixa * 100 / 99);
    if (InfoDoTipo(c.tipo).imagem.empty()) {
      EXPECT_EQ(Texto(Pixel(q, px, py)), Texto(listra)) << "no picture";
    } else {
      EXPECT_NE(Texto(Pixel(q, px, py)), Texto(listra)) << "picture";
    }
    // A button's face takes the centre panel's colour.
    const auto padrao = BotaoPadrao(BotoesQueFecham(c.botoes));
    const RECT br = RetanguloFilho(j, GetDlgItem(j, Id(*padrao)));
    // Inside the frame and the raised edge, outside the focus rectangle.
    EXPECT_EQ(Texto(Pixel(q, br.left + 3, br.top + 3)), Texto(cores.centro)) << "button face";
    Clica(j, Id(*padrao));
  }});
  MostraMensagem(c.texto, c.tipo, c.botoes, 0, opcoes);
}

INSTANTIATE_TEST_SUITE_P(
    Tipos, Aparencia,
    ::testing::Values(
        CasoAparencia{"conf_geral",
                      MsConfirmacao,
                      {BtSim, BtNao},
                      "O arquivo C:\\Dados\\saida.csv já existe.\r\nDeseja substituir o arquivo "
                      "existente ?"},
        CasoAparencia{"erro_curto", MsErro, {BtOk}, "Falhou."},
        CasoAparencia{"atencao", MsAtencao, {BtOk}, "Atenção"},
        CasoAparencia{"informacao_longa",
                      MsInformacao,
                      {BtOk},
                      "Primeira linha de uma mensagem bem comprida, que passa da largura\r\n"
                      "segunda\r\nterceira\r\nquarta"},
        CasoAparencia{"simples", MsSimples, {BtAborte, BtRepetir, BtIgnorar}, "Sem figura"},
        CasoAparencia{"dlg_ajuda",
                      MsConfirmacao,
                      {BtSim, BtNao, BtCancelar, BtAjuda},
                      "Salvar as alterações?"}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
}  // namespace kurno::testing
