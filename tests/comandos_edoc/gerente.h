#pragma once
// Plays the e-document manager in a temporary folder: its folders for
// instructions, configuration requests and queries, and replies that show
// up when the fake clock reaches a given number of polls, or never, or are
// already there (stale) before the command starts.
#include <filesystem>
#include <string>

#include "runner/roda_kurnex.h"

namespace kurno::testing {

class GerenteFalso {
 public:
  explicit GerenteFalso(RodaKurnex& k) : k_(k) {
    for (const char* p : {"manager/modo/Retorno", "manager/Consulta/Retorno", "manager/entrada",
                          "manager/saida", "erp"}) {
      std::filesystem::create_directories(k.Caminho(p));
    }
  }

  // The manager's base folder and the host's work folder, with separators.
  std::string Pasta() const { return k_.Caminho("manager") + "/"; }
  std::string Trabalho() const { return k_.Caminho("erp") + "/"; }
  std::string Em(const std::string& relativo) const { return k_.Caminho("manager/" + relativo); }

  // Writes `conteudo` at `relativo` (under the manager's folder) once the
  // clock has slept `ms` milliseconds: an answer after that many polls.
  void RespondeEm(uint32_t ms, const std::string& relativo, const std::string& conteudo) {
    const std::string caminho = Em(relativo);
    k_.clock.At(ms, [caminho, conteudo] { WriteFile(caminho, conteudo); });
  }
  // A reply left over from an earlier exchange.
  void RespostaVelha(const std::string& relativo, const std::string& conteudo) {
    WriteFile(Em(relativo), conteudo);
  }
  // Runs `acao` at every multiple of `passo` up to `ate` milliseconds.
  template <typename F>
  void ACada(uint32_t passo, uint32_t ate, F acao) {
    for (uint32_t t = passo; t <= ate; t += passo) k_.clock.At(t, acao);
  }

 private:
  RodaKurnex& k_;
};

}  // namespace kurno::testing
