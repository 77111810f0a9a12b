/*
 * Implements the UI service on Qt by forwarding each call. The three boxes share one QMessageBox
 * helper, Mensagem goes to TMensagens::MSG_DLG, and the folder, open and save requests go to
 * MostraPasta, MostraAbrir and MostraSalvar. Each call is modal and returns only when its window
 * closes.
 */
#include "ui/qt_ui.h"

#include <QMessageBox>

#include "ui/dialogos.h"
#include "ui/mensagens.h"

namespace kurno::qtui {
namespace {

// Normalises line endings the same way as the message window, uses a fixed title and a single Ok
// button, and discards exec's result.
void Caixa(QMessageBox::Icon icone, const std::string& text) {
  QString t = QString::fromUtf8(text.data(), qsizetype(text.size()));
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  QMessageBox caixa(icone, QStringLiteral("Kurnex"), QString(), QMessageBox::Ok);
  caixa.setObjectName(QStringLiteral("Caixa"));
  // The text comes from outside: shown as it is, never as markup.
  caixa.setTextFormat(Qt::PlainText);
  caixa.setText(t);
  caixa.exec();
}

}  // namespace

void QtUi::ErrorBox(const std::string& text) {
  Caixa(QMessageBox::Critical, text);
}
void QtUi::InfoBox(const std::string& text) {
  Caixa(QMessageBox::Information, text);
}
void QtUi::PlainBox(const std::string& text) {
  Caixa(QMessageBox::NoIcon, text);
}

int QtUi::Mensagem(const std::string& texto, TTipoMensagem tipo, TMsgBotoes botoes, int ajuda) {
  // The bytes are decoded as UTF-8 with an explicit length.
  return TMensagens::MSG_DLG(QString::fromUtf8(texto.data(), qsizetype(texto.size())), tipo, botoes,
                             ajuda);
}

bool QtUi::BrowseFolder(PedidoPasta& pedido, std::string& folder) {
  return MostraPasta(pedido, folder);
}
bool QtUi::OpenFile(PedidoArquivo& pedido) {
  return MostraAbrir(pedido);
}
bool QtUi::SaveFile(PedidoArquivo& pedido) {
  return MostraSalvar(pedido);
}

}  // namespace kurno::qtui
