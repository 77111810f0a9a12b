#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/ui.h"
#include "runner/comandos.h"
#include "runner/dm.h"
#include "runner/rotina.h"

namespace kurno {

// The state of one Kurnex run.
struct Kurnex {
  Kurnex(std::vector<std::string> argumentos, IUiService& ui, IClock& clock)
      : args(std::move(argumentos)), dm(std::make_unique<TDM>(ui, clock)) {}

  std::vector<std::string> args;  // args[0] is the program
  std::vector<std::string> ListaCampos;
  std::unique_ptr<TRotina> rotina;
  bool ModoDireto = false;
  std::unique_ptr<TDM> dm;
  // The command table; tests put in their own handlers.
  const Acoes& (*acoes)(TTipoRotina) = AcoesDe;

  std::string Param(size_t i) const { return i < args.size() ? args[i] : std::string(); }
};

// The fields of an instruction line: cut at every "|", no quoting, no
// trimming; one empty field at the end is dropped, so an empty line has none.
std::vector<std::string> SeparaCampos(std::string_view linha);

// Trims blanks and control characters at both ends, as the mode rule does.
std::string_view Trim(std::string_view s);

// True when the first argument selects direct mode: its first four
// characters, after trimming, are a command word.
bool EscolheModoDireto(std::string_view argumento1);

// Runs an instruction file and writes its result file. Errors escape after
// the clean-up has written the standing result.
void ExecutaInstrucoes(Kurnex& k, const std::string& caminho);

// Runs the one command named by the first argument.
void ExecutaModoDireto(Kurnex& k);

// The whole program: chooses the mode, runs it, reports an escaping error on
// standard error (kind, message, CR LF). Returns the exit code.
int ExecutaKurnex(const std::vector<std::string>& args, IUiService& ui, IClock& clock);

}  // namespace kurno
