#pragma once
#include <string>
#include <vector>

#include "runner/dm.h"

namespace kurno {

// What a command handler gets: the service module, the fields of its
// instruction line (instruction mode) or the command line (direct mode),
// and the result text it may fill.
struct Contexto {
  TDM& dm;
  const std::vector<std::string>& campos;  // ListaCampos; empty in direct mode
  const std::vector<std::string>& args;    // the command line, args[0] the program
  std::string& strRetorno;

  // Field i of the instruction line; a missing field is an error that ends
  // the run.
  const std::string& Campo(size_t i) const;
  // Command-line argument i, empty when not given.
  std::string Param(size_t i) const { return i < args.size() ? args[i] : std::string(); }
};

[[noreturn]] void ErroIndiceLista(size_t i);

}  // namespace kurno
