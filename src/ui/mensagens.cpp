/*
 * Builds and runs the system's own frameless modal message window. The constructor creates the
 * panel tree once, with no sizes. Prepara then sets the text, takes the kind's colours and
 * picture, works out the geometry and creates the buttons. Executa beeps and blocks in exec until
 * a button or Esc calls done. The static MSG_ functions wrap that sequence on a stack window.
 * Prepara's order matters: the label's text must be set before Dimensiona reads its size hint, and
 * Dimensiona must size fundo_ before CriaBotoes asks PosicoesBotoes to lay the buttons out across
 * its width.
 */
#include "ui/mensagens.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>

#include "ui/faixa_gradiente.h"
#include "ui/fontes.h"
#include "ui/imagens.h"

namespace kurno::qtui {
namespace {

using namespace medidas;
using enum TBotoesMensagem;

// Alpha stays at Qt's default, fully opaque.
QColor ACor(Cor c) {
  return QColor(c.r, c.g, c.b);
}
// Qt's components are 0 to 255, so the casts lose nothing; alpha is dropped.
Cor DeQt(const QColor& c) {
  return {static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
          static_cast<uint8_t>(c.blue())};
}

// Setting the Button role as well as Window lets the same call colour push buttons. Auto-fill
// makes a plain child widget paint that colour instead of showing its parent through.
void Pinta(QWidget* w, Cor c) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, ACor(c));
  p.setColor(QPalette::Button, ACor(c));
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

// A plain child panel, given an object name so it can be looked up by name.
QWidget* Painel(QWidget* pai, const char* nome) {
  auto* w = new QWidget(pai);
  w->setObjectName(QString::fromLatin1(nome));
  return w;
}

// Passes the explicit length, so a view with no terminator converts correctly.
QString DeUtf8(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

// Desktop kinds take the theme's Highlight colour and Sombra3D kinds take its Shadow colour. Fixa,
// and any value matching no case, falls through to the fixed colour in the kind's info.
Cor CorInicial(TTipoMensagem tipo, const QPalette& paleta) {
  const TipoMensagemInfo& info = InfoDoTipo(tipo);
  switch (info.origem) {
    case OrigemCor::Desktop:
      return DeQt(paleta.color(QPalette::Highlight));
    case OrigemCor::Sombra3D:
      return DeQt(paleta.color(QPalette::Shadow));
    case OrigemCor::Fixa:
      break;
  }
  return info.cor;
}

// Ownership runs through the Qt parent chain: fundo_ holds both bands, the two lines and centro_.
// The picture lives inside the top band and the label inside centro_, so all of them are freed
// with the dialog.
TMensagens::TMensagens(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("Mensagens"));
  setWindowTitle(QStringLiteral("Mensagens"));
  // With no frame, the only visible border is the white margin of width kBorda left around fundo_
  // by Dimensiona.
  setWindowFlags(::Qt::Dialog | ::Qt::FramelessWindowHint);
  setModal(true);
  setFont(FonteJanela());
  Pinta(this, kBranco);  // the window's border

  fundo_ = Painel(this, "Fundo");
  gradTop_ = new FaixaGradiente(fundo_);
  gradTop_->setObjectName(QStringLiteral("Grad_Top"));
  imagem_ = new QLabel(gradTop_);
  imagem_->setObjectName(QStringLiteral("Imagem"));
  imagem_->setAlignment(::Qt::AlignCenter);
  linha1_ = Painel(fundo_, "Linha1");
  centro_ = Painel(fundo_, "Centro");
  rotulo_ = new QLabel(centro_);
  rotulo_->setObjectName(QStringLiteral("Mensagem"));
  // The text comes from outside: never read as markup or as a link.
  rotulo_->setTextFormat(::Qt::PlainText);
  // The label takes no selection, clicks or link activation.
  rotulo_->setTextInteractionFlags(::Qt::NoTextInteraction);
  rotulo_->setAlignment(::Qt::AlignCenter);
  rotulo_->setFont(FonteMensagem());
  linha2_ = Painel(fundo_, "Linha2");
  gradBotao_ = new FaixaGradiente(fundo_);
  gradBotao_->setObjectName(QStringLiteral("Grad_Botao"));
  // The default help handler shows a tooltip at the window's bottom-left corner and does not close
  // the window.
  OnAjuda = [this](int contexto) {
    QToolTip::showText(mapToGlobal(QPoint(0, height())),
                       QStringLiteral("Ajuda não instalada (contexto %1)").arg(contexto), this);
  };
}

// Calling this more than once adds a fresh set of buttons each time, because CriaBotoes does not
// remove the old ones.
void TMensagens::Prepara(const QString& texto, TTipoMensagem tipo, TMsgBotoes botoes, int ajuda) {
  QString t = texto;
  // CRLF is replaced before lone CR, so one Windows line break becomes one newline, not two. For
  // example, "a\r\nb\rc" becomes "a\nb\nc".
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  rotulo_->setText(t);
  AplicaTipo(tipo);
  Dimensiona();
  ajuda_ = ajuda;
  CriaBotoes(BotoesQueFecham(botoes));
}

void TMensagens::AplicaTipo(TTipoMensagem tipo) {
  // The colours come from the application's palette, not this widget's, so the white set by Pinta
  // on the dialog does not affect them.
  const Cor inicio = CorInicial(tipo, QApplication::palette());
  cores_ = CoresDe(inicio);
  gradTop_->SetInicio(cores_.faixa);
  gradBotao_->SetInicio(cores_.faixa);
  Pinta(fundo_, cores_.fundo);
  Pinta(centro_, cores_.centro);
  Pinta(linha1_, cores_.faixa);
  Pinta(linha2_, cores_.faixa);
  // screen() can be null before the window is shown. A null screen, or a ratio of zero or less,
  // falls back to 1.
  const qreal razao = screen() ? screen()->devicePixelRatio() : 1.0;
  imagem_->setPixmap(
      Figura(InfoDoTipo(tipo).imagem, QSize(kImagem.w, kImagem.h), razao > 0 ? razao : 1.0));
}

// The heights stack exactly to the inner height ih: band, 1 px line, centre, 1 px line, band. The
// centre gets whatever is left: ih minus two bands minus 2.
void TMensagens::Dimensiona() {
  const QSize r = rotulo_->sizeHint();
  const Tamanho t = TamanhoJanela({r.width(), r.height()});
  setFixedSize(t.w, t.h);
  // Top to bottom inside the background panel: band, line, centre, line,
  // button band.
  const int fw = LarguraFundo(t.w);
  const int fh = t.h - 2 * kBorda;
  fundo_->setGeometry(kBorda, kBorda, fw, fh);
  const int iw = fw - 2 * kBordaFundo;
  const int ih = fh - 2 * kBordaFundo;
  const int centro = ih - 2 * kAlturaFaixa - 2;
  int y = kBordaFundo;
  gradTop_->setGeometry(kBordaFundo, y, iw, kAlturaFaixa);
  // imagem_ is a child of gradTop_, so these coordinates are within the band and put the picture
  // flush against its right edge.
  imagem_->setGeometry(iw - kImagem.w, 0, kImagem.w, kImagem.h);
  y += kAlturaFaixa;
  linha1_->setGeometry(kBordaFundo, y, iw, 1);
  y += 1;
  centro_->setGeometry(kBordaFundo, y, iw, centro);
  // The label fills the centre panel in its own coordinates; centred alignment then places the
  // text.
  rotulo_->setGeometry(0, 0, iw, centro);
  y += centro;
  linha2_->setGeometry(kBordaFundo, y, iw, 1);
  y += 1;
  gradBotao_->setGeometry(kBordaFundo, y, iw, kAlturaFaixa);
  // Centred on the desktop.
  if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
    const QRect d = s->geometry();
    // For example, on a desktop at x 0 that is 1920 wide, a 400 px window lands at x 760. The
    // screen's offset keeps it right on secondary screens.
    move(d.x() + (d.width() - t.w) / 2, d.y() + (d.height() - t.h) / 2);
  }
}

// Buttons are children of the lower band, so PosicoesBotoes' rectangles are in band coordinates.
void TMensagens::CriaBotoes(TMsgBotoes botoes) {
  botoes_ = botoes;
  const auto padrao = kurno::BotaoPadrao(botoes);
  const auto cancelar = kurno::BotaoCancelar(botoes);
  for (const PosicaoBotao& pos : PosicoesBotoes(botoes, fundo_->width())) {
    const BotaoMensagem& b = Botao(pos.botao);
    auto* bt = new QPushButton(DeUtf8(b.caption), gradBotao_);
    bt->setObjectName(DeUtf8(b.nome));
    bt->setGeometry(pos.r.x, pos.r.y, pos.r.w, pos.r.h);
    bt->setIcon(Glifo(pos.botao));
    bt->setIconSize(QSize(16, 16));
    Pinta(bt, cores_.centro);
    if (pos.botao == BtAjuda) {
      // The help button never becomes the default when focused, and it stays open-ended: it calls
      // OnAjuda with the stored context instead of closing.
      bt->setAutoDefault(false);
      bt->setToolTip(QStringLiteral("Ajuda"));
      connect(bt, &QPushButton::clicked, this, [this] {
        if (OnAjuda) OnAjuda(ajuda_);
      });
    } else {
      // A button with no modal result still closes the window, with kCancelar.
      const int resultado = ResultadoDoBotao(pos.botao).value_or(resultado_modal::kCancelar);
      connect(bt, &QPushButton::clicked, this, [this, resultado] { done(resultado); });
    }
    if (padrao && pos.botao == *padrao) padrao_ = bt;
    if (cancelar && pos.botao == *cancelar) cancelar_ = bt;
  }
  // setDefault makes Enter press this button, and the focus puts it under the keyboard first.
  if (padrao_) {
    padrao_->setDefault(true);
    padrao_->setFocus();
  }
}

// Replaces QDialog's reject, which would always close with 0.
void TMensagens::reject() {
  // Esc presses the cancel button; with none, an Ok button closes the
  // window as cancelled; otherwise Esc does nothing.
  if (const auto r = ResultadoEsc(botoes_)) done(*r);
}

// exec runs a local event loop and returns the value given to done.
int TMensagens::Executa() {
  // The nearest the platform has to a 1000 Hz beep of 200 ms.
  QApplication::beep();
  return exec();
}

void TMensagens::MSG_Atencao(const QString& t) {
  MSG_DLG(t, TTipoMensagem::MsAtencao, {BtOk}, 0);
}
void TMensagens::MSG_Erro(const QString& t) {
  MSG_DLG(t, TTipoMensagem::MsErro, {BtOk}, 0);
}
void TMensagens::MSG_Informacao(const QString& t) {
  MSG_DLG(t, TTipoMensagem::MsInformacao, {BtOk}, 0);
}
bool TMensagens::MSG_Confirma() {
  return MSG_Conf_Geral(QStringLiteral("Confirma ?"), 0);
}
bool TMensagens::MSG_Conf_Geral(const QString& t, int Ajuda) {
  return MSG_DLG(t, TTipoMensagem::MsConfirmacao, {BtSim, BtNao}, Ajuda) == resultado_modal::kSim;
}
// The window has no owner and lives on the stack, so it is destroyed with its children on return.
int TMensagens::MSG_DLG(const QString& t, TTipoMensagem tipo, TMsgBotoes botoes, int Ajuda) {
  TMensagens janela;
  janela.Prepara(t, tipo, botoes, Ajuda);
  return janela.Executa();
}

}  // namespace kurno::qtui
