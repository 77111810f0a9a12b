// The message window in Qt, driven by its widgets' names on the offscreen
// platform; each window shown is saved as a PNG.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "qt_apoio.h"
#include "ui/faixa_gradiente.h"
#include "ui/imagens.h"
#include "ui/mensagens.h"

namespace kurno::testing {
namespace {

using qtui::TMensagens;
using enum TBotoesMensagem;
using enum TTipoMensagem;

// Reads a literal as UTF-8, as the expected texts hold non-ASCII letters such as ç and ã.
QString Texto(const char* s) {
  return QString::fromUtf8(s);
}

// One way of answering a window: nome names the case and its screenshot, responde acts on the
// window, and sim is what MSG_Conf_Geral should return.
struct CasoResposta {
  const char* nome;
  std::function<void(QWidget*)> responde;
  bool sim;
};
// Lets gtest print a case by its name instead of by its bytes.
void PrintTo(const CasoResposta& c, std::ostream* os) {
  *os << c.nome;
}

class ConfGeral : public ::testing::TestWithParam<CasoResposta> {
 protected:
  void SetUp() override { App(); }
};

// Sim, Enter and Alt+S must give true, and Não, Esc and Alt+N false; Enter counts as Sim because
// Sim is the default button.
TEST_P(ConfGeral, AnswersTrueOnlyForSim) {
  const CasoResposta& c = GetParam();
  Roteiro r({[&](QWidget* janela) {
    EXPECT_EQ(janela->objectName(), "Mensagens");
    EXPECT_EQ(Filho<QLabel>(janela, "Mensagem")->text(), Texto("Substituir o arquivo?"));
    Captura(janela, std::string("conf_geral_") + c.nome);
    c.responde(janela);
  }});
  // The call blocks in the window's modal loop; the Roteiro step answers from inside it, and the
  // returned bool is compared with the case.
  EXPECT_EQ(TMensagens::MSG_Conf_Geral(Texto("Substituir o arquivo?"), 0), c.sim);
}

INSTANTIATE_TEST_SUITE_P(
    Respostas, ConfGeral,
    ::testing::Values(
        CasoResposta{
            "Sim",
            [](QWidget* j) { QTest::mouseClick(Filho<QPushButton>(j, "Sim"), Qt::LeftButton); },
            true},
        CasoResposta{
            "Nao",
            [](QWidget* j) { QTest::mouseClick(Filho<QPushButton>(j, "Nao"), Qt::LeftButton); },
            false},
        CasoResposta{"Enter", [](QWidget* j) { QTest::keyClick(j, Qt::Key_Return); }, true},
        CasoResposta{"Esc", [](QWidget* j) { QTest::keyClick(j, Qt::Key_Escape); }, false},
        CasoResposta{"AltN", [](QWidget* j) { QTest::keyClick(j, Qt::Key_N, Qt::AltModifier); },
                     false},
        CasoResposta{"AltS", [](QWidget* j) { QTest::keyClick(j, Qt::Key_S, Qt::AltModifier); },
                     true}));

// padrao and cancelar are the object names of the expected default and cancel buttons; an empty
// string means none, matching what the nome lambda gives for a null button.
struct CasoConjunto {
  const char* nome;
  TMsgBotoes botoes;
  const char* padrao;    // "" for none
  const char* cancelar;  // "" for none
};
void PrintTo(const CasoConjunto& c, std::ostream* os) {
  *os << c.nome;
}

class Conjuntos : public ::testing::TestWithParam<CasoConjunto> {
 protected:
  void SetUp() override { App(); }
};

// The window is shown without a modal loop, so the checks run directly with no Roteiro; Esc at the
// end is the only thing that may close it.
TEST_P(Conjuntos, DefaultAndCancelButtonsAndLayout) {
  const CasoConjunto& c = GetParam();
  TMensagens janela;
  janela.Prepara(Texto("Escolha uma opção"), MsInformacao, c.botoes, 0);
  janela.show();
  Captura(&janela, std::string("botoes_") + c.nome);
  auto nome = [](QPushButton* b) { return b ? b->objectName().toStdString() : std::string(); };
  EXPECT_EQ(nome(janela.BotaoPadrao()), c.padrao);
  EXPECT_EQ(nome(janela.BotaoCancelar()), c.cancelar);
  if (janela.BotaoPadrao()) {
    EXPECT_TRUE(janela.BotaoPadrao()->isDefault());
  }
  // Every chosen button, named, with its caption and where the rules put it.
  for (const PosicaoBotao& p : PosicoesBotoes(c.botoes, LarguraFundo(janela.width()))) {
    const BotaoMensagem& b = Botao(p.botao);
    auto* bt = Filho<QPushButton>(&janela, std::string(b.nome).c_str());
    ASSERT_NE(bt, nullptr);
    EXPECT_EQ(bt->text().toStdString(), b.caption);
    // geometry() is relative to the parent, so the expected rectangle is in Grad_Botao's
    // coordinates.
    EXPECT_EQ(bt->geometry(), QRect(p.r.x, p.r.y, p.r.w, p.r.h)) << b.nome;
    EXPECT_EQ(bt->parentWidget()->objectName(), "Grad_Botao");
    EXPECT_FALSE(bt->icon().isNull()) << b.nome;
  }
  // Esc gives the cancel button's result, or nothing happens.
  const auto esc = ResultadoEsc(c.botoes);
  QTest::keyClick(&janela, Qt::Key_Escape);
  EXPECT_EQ(janela.isVisible(), !esc.has_value());
  if (esc) {
    EXPECT_EQ(janela.result(), *esc);
  }
}

// Abort, retry, ignore has Repetir as its default and no cancel button; the all/none/yes-to-all
// set with help has neither.
INSTANTIATE_TEST_SUITE_P(
    Botoes, Conjuntos,
    ::testing::Values(CasoConjunto{"SimNaoCancelar", {BtSim, BtNao, BtCancelar}, "Sim", "Cancelar"},
                      CasoConjunto{"OkCancelar", {BtOk, BtCancelar}, "Ok", "Cancelar"},
                      CasoConjunto{"SimNao", {BtSim, BtNao}, "Sim", "Nao"},
                      CasoConjunto{
                          "AbortarRepetirIgnorar", {BtAborte, BtRepetir, BtIgnorar}, "Repetir", ""},
                      CasoConjunto{"TodosAjuda", {BtTudo, BtTudoNao, BtTudoSim, BtAjuda}, "", ""}));

class Atencao : public ::testing::TestWithParam<CasoResposta> {
 protected:
  void SetUp() override { App(); }
};

// Each way of closing the attention window is tried twice: first through MSG_Atencao, then through
// MSG_DLG, where all three closings, clicking Ok included, are expected to report kCancelar.
TEST_P(Atencao, OkMouseAltOAndEscCloseIt) {
  const CasoResposta& c = GetParam();
  {
    // MSG_Atencao returns once its window has closed.
    Roteiro r({[&](QWidget* janela) {
      EXPECT_EQ(Filho<QLabel>(janela, "Mensagem")->text(), Texto("Atenção: papel acabando"));
      Captura(janela, std::string("atencao_") + c.nome);
      c.responde(janela);
    }});
    TMensagens::MSG_Atencao(Texto("Atenção: papel acabando"));
    // Checked before the block ends, so a window that never opened fails here and not only in
    // Roteiro's destructor.
    EXPECT_EQ(r.Feitos(), 1u);
  }
  // The same window through MSG_DLG reports how it was closed.
  Roteiro r2({[&](QWidget* janela) { c.responde(janela); }});
  EXPECT_EQ(TMensagens::MSG_DLG(Texto("x"), MsAtencao, {BtOk}, 0), resultado_modal::kCancelar);
}

INSTANTIATE_TEST_SUITE_P(
    Teclas, Atencao,
    ::testing::Values(
        CasoResposta{
            "Mouse",
            [](QWidget* j) { QTest::mouseClick(Filho<QPushButton>(j, "Ok"), Qt::LeftButton); },
            false},
        CasoResposta{"AltO", [](QWidget* j) { QTest::keyClick(j, Qt::Key_O, Qt::AltModifier); },
                     false},
        CasoResposta{"Esc", [](QWidget* j) { QTest::keyClick(j, Qt::Key_Escape); }, false}));

// Gravado. fits the base window, which stays at 297 by 145; the long text grows the window by its
// label's size hint, so a hint of 300 by 60 would give 300 + 36 = 336 by 60 + 114 = 174.
TEST(Janela, ShortTextKeepsTheSizeAndLongTextGrowsIt) {
  App();
  TMensagens curta;
  curta.Prepara(Texto("Gravado."), MsInformacao, {BtOk}, 0);
  curta.show();
  Captura(&curta, "tamanho_curto");
  EXPECT_EQ(curta.size(), QSize(297, 145));

  TMensagens longa;
  const QString texto = Texto(
      "O arquivo /home/usuario/Documentos/relatorios/2026/vendas_dezembro.pdf já existe.\r\n"
      "Deseja substituir o arquivo existente ?\r\nA versão anterior será perdida.");
  longa.Prepara(texto, MsConfirmacao, {BtSim, BtNao}, 0);
  longa.show();
  Captura(&longa, "tamanho_longo");
  auto* rotulo = Filho<QLabel>(&longa, "Mensagem");
  const QSize r = rotulo->sizeHint();
  // These make sure the text is long enough to need the growth checked below.
  EXPECT_GT(r.width(), 261);
  EXPECT_GT(r.height(), 30);
  EXPECT_EQ(longa.size(), QSize(r.width() + 287 - 251, r.height() + 141 - 27));
  // Three lines, CR LF read as line breaks.
  EXPECT_EQ(rotulo->text().count(u'\n'), 2);
  // The label fits in the centre panel.
  EXPECT_GE(rotulo->height(), r.height());
}

// An attention window's colours are checked first as values: band 255,128,64, background
// 255,141,83 and centre 255,230,217. They are then read back from a grab of the shown window.
TEST(Janela, ColoursAtStepsTenAndEighty) {
  App();
  TMensagens janela;
  janela.Prepara(Texto("Atenção"), MsAtencao, {BtOk}, 0);
  janela.show();
  EXPECT_EQ(janela.CorFaixa(), (Cor{255, 128, 64}));
  EXPECT_EQ(janela.CorFundo(), (Cor{255, 141, 83}));
  EXPECT_EQ(janela.CorCentro(), (Cor{255, 230, 217}));
  // And on screen: the background panel's border, the centre panel, the
  // lines and the start of the band, the window's white border.
  const QImage img = janela.grab().toImage();
  // The mask drops alpha so a pixel compares as plain RGB: 0xFF8D53 is 255,141,83, the background
  // above, and 0xFFE6D9 is 255,230,217, the centre.
  auto pixel = [&](int x, int y) { return img.pixelColor(x, y).rgb() & 0xFFFFFF; };
  EXPECT_EQ(pixel(1, 1), 0xFFFFFFu);                // border
  EXPECT_EQ(pixel(7, 7), 0xFF8D53u);                // background: step 10
  EXPECT_EQ(pixel(12, 6 + 4 + 41 + 3), 0xFFE6D9u);  // centre: step 80
  EXPECT_EQ(pixel(12, 6 + 4 + 41), 0xFF8040u);      // line under the band
  EXPECT_EQ(pixel(10, 6 + 4 + 20), 0xFF8040u);      // the band's first step
  Captura(&janela, "cores_atencao");
}

// Clicking Ajuda passes the help context 42 to OnAjuda and leaves the window open.
TEST(Janela, AjudaKeepsTheWindowOpenWithItsContext) {
  App();
  TMensagens janela;
  janela.Prepara(Texto("Com ajuda"), MsSimples, {BtOk, BtAjuda}, 42);
  int pedido = -1;
  janela.OnAjuda = [&](int contexto) { pedido = contexto; };
  janela.show();
  Captura(&janela, "ajuda");
  QTest::mouseClick(Filho<QPushButton>(&janela, "Ajuda"), Qt::LeftButton);
  EXPECT_EQ(pedido, 42);
  EXPECT_TRUE(janela.isVisible());
  EXPECT_EQ(janela.HelpContext(), 42);
}

// Tags, a link and an ampersand must reach the label unchanged: it is set to plain text, keeps the
// string exactly and opens no links.
TEST(Janela, TextIsShownAsItIsNeverAsMarkup) {
  App();
  TMensagens janela;
  const QString hostil = Texto("<b>negrito</b> <a href='file:///etc'>link</a> &Sim");
  janela.Prepara(hostil, MsErro, {BtOk}, 0);
  auto* rotulo = Filho<QLabel>(&janela, "Mensagem");
  EXPECT_EQ(rotulo->textFormat(), Qt::PlainText);
  EXPECT_EQ(rotulo->text(), hostil);
  EXPECT_FALSE(rotulo->openExternalLinks());
  janela.show();
  Captura(&janela, "texto_hostil");
}

// For each kind, the picture is there only when InfoDoTipo gives it an image name. The band's
// start colour comes from CorInicial with the application palette, and the Grad_Botao strip starts
// with that same colour.
TEST(Janela, EveryKindShowsItsPictureAndBandColour) {
  App();
  for (auto tipo : {MsAtencao, MsErro, MsInformacao, MsConfirmacao, MsSimples}) {
    TMensagens janela;
    janela.Prepara(Texto("Mensagem de exemplo"), tipo, {BtOk}, 0);
    janela.show();
    const auto* imagem = Filho<QLabel>(&janela, "Imagem");
    const bool temFigura = !InfoDoTipo(tipo).imagem.empty();
    EXPECT_EQ(!imagem->pixmap().isNull(), temFigura) << static_cast<int>(tipo);
    EXPECT_EQ(janela.CorFaixa(), qtui::CorInicial(tipo, QApplication::palette()));
    EXPECT_EQ(janela.findChild<qtui::FaixaGradiente*>("Grad_Botao")->Inicio(), janela.CorFaixa());
    Captura(&janela, "tipo_" + std::to_string(static_cast<int>(tipo)));
  }
}

TEST(Imagens, PicturesAndGlyphsAreDrawnAtThePixelRatioOfTheScreen) {
  App();
  for (const char* nome : {"ATENCAO", "ERRO", "INFORMA", "CONFIRMA"}) {
    // At ratio 2 each picture is 86 by 82 device pixels with a ratio of 2, so it still covers 43
    // by 41 logical pixels; its centre must be opaque and its corner transparent.
    for (qreal razao : {1.0, 2.0}) {
      const QPixmap p = qtui::Figura(nome, QSize(43, 41), razao);
      ASSERT_FALSE(p.isNull()) << nome;
      // Device pixels for the ratio: drawn from the vector, not scaled up.
      EXPECT_EQ(p.size(), QSize(43, 41) * razao) << nome;
      EXPECT_EQ(p.devicePixelRatio(), razao);
      const QImage img = p.toImage();
      EXPECT_EQ(img.pixelColor(img.width() / 2, img.height() / 2).alpha(), 255) << nome;
      EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0) << nome;  // transparent around
    }
  }
  // An empty name and an unknown one both give a null pixmap.
  EXPECT_TRUE(qtui::Figura("", QSize(43, 41), 1.0).isNull());       // MsSimples
  EXPECT_TRUE(qtui::Figura("OUTRA", QSize(43, 41), 1.0).isNull());  // no such picture
  // Every button in kBotoesTabela needs a glyph that offers a 32 by 32 size.
  for (const auto& b : kBotoesTabela) {
    const QIcon icone = qtui::Glifo(b.botao);
    EXPECT_FALSE(icone.isNull()) << b.nome;
    EXPECT_TRUE(icone.availableSizes().contains(QSize(32, 32))) << b.nome;
  }
}

}  // namespace
}  // namespace kurno::testing
