#pragma once
#include "runner/contexto.h"
#include "runner/rotina.h"

namespace kurno {

using HandlerInstrucao = bool (*)(Contexto&);
using HandlerDireto = void (*)(Contexto&);

// The actions of a command kind in each mode; a null entry means the kind
// has no action there.
struct Acoes {
  HandlerInstrucao instrucao;
  HandlerDireto direto;
};

// The actions of a kind (both null for trNulo).
const Acoes& AcoesDe(TTipoRotina tipo);

}  // namespace kurno
