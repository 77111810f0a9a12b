#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "runner/contexto.h"
#include "runner/rotina.h"

namespace kurno {

using AcaoInstrucao = Resultado (*)(const Contexto&);
using AcaoDireta = void (*)(const Contexto&);

// One row per command word: everything the runner and the direct-mode
// dispatcher need to know of it.
struct Comando {
  std::string_view palavra;  // the command word, upper case
  TTipoRotina tipo;
  uint8_t camposLidos;  // an instruction line must hold fields 1..camposLidos
  // A service-module operation: its result text starts as "False" before it
  // runs, so an error escaping it leaves that text standing.
  bool textoResultado;
  // The word selects direct mode's action; when false the word may still
  // select direct mode, but nothing runs.
  bool modoDireto;
  AcaoInstrucao instrucao;  // null: not available in this build
  AcaoDireta direta;        // set exactly when modoDireto
};

using TabelaComandos = std::array<Comando, kTiposRotina - 1>;

// The thirty command words, in the order of their kinds.
extern const TabelaComandos kComandos;

// The row of a kind (trNulo has none: nullptr).
const Comando* ComandoDe(const TabelaComandos& tabela, TTipoRotina tipo);
inline const Comando* ComandoDe(TTipoRotina tipo) { return ComandoDe(kComandos, tipo); }

}  // namespace kurno
