#pragma once
// TMensagens: the system's own borderless modal message window, laid out
// and coloured by the toolkit-free rules of platform/ui_mensagem.h.
#include <QDialog>
#include <QPalette>
#include <functional>

#include "platform/ui_mensagem.h"

class QLabel;
class QPushButton;

namespace kurno::qtui {

class FaixaGradiente;

// The start colour of a kind's band, the theme's colours taken from
// `paleta` for the kinds that use them.
Cor CorInicial(TTipoMensagem tipo, const QPalette& paleta);

class TMensagens : public QDialog {
 public:
  explicit TMensagens(QWidget* owner = nullptr);  // CreateMSG

  // Steps 1 to 7 of showing a message: text, kind, size, help context,
  // buttons, default and cancel buttons. `Executa` then beeps and shows it.
  void Prepara(const QString& texto, TTipoMensagem tipo, TMsgBotoes botoes, int ajuda);
  int Executa();

  // What the help button does with the stored help context; by default a
  // note that no help is installed. The window stays open.
  std::function<void(int contexto)> OnAjuda;

  int HelpContext() const { return ajuda_; }
  Cor CorFaixa() const { return cores_.faixa; }
  Cor CorFundo() const { return cores_.fundo; }
  Cor CorCentro() const { return cores_.centro; }
  QPushButton* BotaoPadrao() const { return padrao_; }
  QPushButton* BotaoCancelar() const { return cancelar_; }

  // The class functions: each creates a window without owner, shows it
  // modally, reads its answer and frees it.
  static void MSG_Atencao(const QString& Texto_Mensagem);
  static void MSG_Erro(const QString& Texto_Mensagem);
  static void MSG_Informacao(const QString& Texto_Mensagem);
  static bool MSG_Confirma();
  static bool MSG_Conf_Geral(const QString& Texto_Mensagem, int Ajuda);
  static int MSG_DLG(const QString& Texto_Mensagem, TTipoMensagem Tipo_Mensagem, TMsgBotoes Botoes,
                     int Ajuda);

 public:
  void reject() override;  // Esc, and a close request

 private:
  void AplicaTipo(TTipoMensagem tipo);
  void Dimensiona();
  void CriaBotoes(TMsgBotoes botoes);

  QWidget* fundo_;
  FaixaGradiente* gradTop_;
  QLabel* imagem_;
  QWidget* linha1_;
  QWidget* centro_;
  QLabel* rotulo_;
  QWidget* linha2_;
  FaixaGradiente* gradBotao_;
  QPushButton* padrao_ = nullptr;
  QPushButton* cancelar_ = nullptr;
  TMsgBotoes botoes_;
  CoresMensagem cores_{};
  int ajuda_ = 0;
};

}  // namespace kurno::qtui
