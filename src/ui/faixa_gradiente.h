#pragma once
// A band painted as a horizontal gradient of a fixed number of steps, from a
// start colour to white, as the message window's top and button bands are.
#include <QWidget>

#include "platform/ui_mensagem.h"

namespace kurno::qtui {

class FaixaGradiente : public QWidget {
 public:
  explicit FaixaGradiente(QWidget* pai, int passos = 100);
  void SetInicio(Cor inicio);
  Cor Inicio() const { return inicio_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  int passos_;
  Cor inicio_ = kBranco;
};

}  // namespace kurno::qtui
