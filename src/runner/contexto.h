#pragma once
#include <span>
#include <string>

#include "runner/dm.h"

namespace kurno {

// What a command hands back: its Boolean and, for the service-module
// operations, a result text that replaces "True" or "False" in the result
// file when it is not empty. Most commands return only the Boolean.
struct Resultado {
  Resultado(bool aOk) : ok(aOk) {}  // NOLINT: a Boolean is a whole outcome
  Resultado(bool aOk, std::string aTexto) : ok(aOk), texto(std::move(aTexto)) {}
  bool ok;
  std::string texto;
};

// What a command handler gets: the service module, the fields of its
// instruction line (instruction mode) or the command line (direct mode).
struct Contexto {
  TDM& dm;
  std::span<const std::string> campos;  // ListaCampos; empty in direct mode
  std::span<const std::string> args;    // the command line, args[0] the program

  // Field i of the instruction line; a missing field is an error that ends
  // the run ("List index out of bounds").
  const std::string& Campo(size_t i) const;
  // Command-line argument i, empty when not given.
  std::string Param(size_t i) const { return i < args.size() ? args[i] : std::string(); }
  IUiService& Ui() const { return dm.Ui(); }
  IClock& Clock() const { return dm.Clock(); }
};

[[noreturn]] void ErroIndiceLista(size_t i);

}  // namespace kurno
