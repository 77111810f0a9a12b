#include "ui/imagens.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <array>

// The resources sit in a static library: registered by hand, since nothing
// else would pull their object file into the program.
static void RegistraImagens() {
  static const bool feito = [] {
    Q_INIT_RESOURCE(imagens);
    return true;
  }();
  (void)feito;
}

namespace kurno::qtui {
namespace {

// In the order of TBotoesMensagem: a button's glyph index is its ordinal.
constexpr std::array<const char*, kBotoesMensagem> kGlifos = {
    "bt_sim",     "bt_nao",   "bt_ok",       "bt_cancelar", "bt_abortar", "bt_repetir",
    "bt_ignorar", "bt_todos", "bt_tudo_nao", "bt_tudo_sim", "bt_ajuda",
};

QString Recurso(std::string_view nome) {
  RegistraImagens();
  return QStringLiteral(":/kurno/imagens/") +
         QString::fromUtf8(nome.data(), static_cast<qsizetype>(nome.size())) +
         QStringLiteral(".svg");
}

QPixmap Desenha(const QString& recurso, QSize tamanho, qreal razao) {
  QSvgRenderer svg(recurso);
  if (!svg.isValid() || tamanho.isEmpty()) return {};
  QPixmap p(tamanho * razao);
  p.setDevicePixelRatio(razao);
  p.fill(Qt::transparent);
  QSizeF alvo = svg.defaultSize();
  alvo.scale(tamanho, Qt::KeepAspectRatio);
  const QRectF r((tamanho.width() - alvo.width()) / 2, (tamanho.height() - alvo.height()) / 2,
                 alvo.width(), alvo.height());
  QPainter pintor(&p);
  pintor.setRenderHint(QPainter::Antialiasing);
  svg.render(&pintor, r);
  return p;
}

}  // namespace

QPixmap Figura(std::string_view nome, QSize tamanho, qreal razaoPixel) {
  if (nome.empty() || !QFile::exists(Recurso(nome))) return {};
  return Desenha(Recurso(nome), tamanho, razaoPixel);
}

QIcon Glifo(TBotoesMensagem b) {
  const auto i = static_cast<size_t>(b);
  if (i >= kGlifos.size()) return {};
  QIcon icone;
  for (int lado : {16, 24, 32, 48, 64}) {
    icone.addPixmap(Desenha(Recurso(kGlifos[i]), QSize(lado, lado), 1.0));
  }
  return icone;
}

}  // namespace kurno::qtui
