/*
 * Paints the band as vertical stripes, each filled with one step between the start colour and
 * white.
 */
#include "ui/faixa_gradiente.h"

#include <QPainter>

namespace kurno::qtui {

FaixaGradiente::FaixaGradiente(QWidget* pai, int passos) : QWidget(pai), passos_(passos) {}

void FaixaGradiente::SetInicio(Cor inicio) {
  inicio_ = inicio;
  update();
}

void FaixaGradiente::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int w = width();
  // One stripe per step; the last one reaches white.
  for (int i = 0; i < passos_; ++i) {
    const int x0 = i * w / passos_;
    const int x1 = (i + 1) * w / passos_;
    // The step spreads i over 0 to passos_: with 100 steps, stripe 0 gets 0 and stripe 99 gets
    // 100.
    const Cor c =
        CorDoPasso(inicio_, kBranco, passos_ > 1 ? i * passos_ / (passos_ - 1) : 0, passos_);
    p.fillRect(x0, 0, x1 - x0, height(), QColor(c.r, c.g, c.b));
  }
}

}  // namespace kurno::qtui
