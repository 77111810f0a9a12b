#pragma once
// Support for the Qt tests: one QApplication on the offscreen platform,
// screenshots into the build folder, and a script of steps run on the modal
// windows as they open (the call under test is blocked in exec meanwhile).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace kurno::testing {

QApplication& App();

// Saves a PNG of the widget as <build>/screenshots/<nome>.png.
void Captura(QWidget* w, const std::string& nome);

// Makes the window the active one, as a click on it would, so that its
// keyboard shortcuts work.
void Ativa(QWidget* w);

// Each step runs once on the next modal window that opens; a window that
// opens with no step left is closed and fails the test.
// Make it just before the blocking call; it watches from then on.
class Roteiro {
 public:
  using Passo = std::function<void(QWidget* janela)>;
  explicit Roteiro(std::vector<Passo> passos);
  ~Roteiro();
  size_t Feitos() const { return feito_; }

 private:
  void Verifica();
  std::vector<Passo> passos_;
  size_t feito_ = 0;
  QPointer<QWidget> atual_;
  QTimer timer_;
};

// The widget named `nome` inside `janela`, failing the test when absent.
template <typename T>
T* Filho(QWidget* janela, const char* nome) {
  T* w = janela->findChild<T*>(QString::fromLatin1(nome));
  EXPECT_NE(w, nullptr) << nome;
  return w;
}

}  // namespace kurno::testing
