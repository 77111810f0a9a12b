#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/ui.h"
#include "runner/comandos.h"
#include "runner/dm.h"

namespace kurno {

// What lives for a whole Kurnex run: the command line, the service module
// and the command table (tests put in their own handlers). Per-line state
// belongs to the runner's loop.
struct Kurnex {
  Kurnex(std::vector<std::string> argumentos, IUiService& ui, IClock& clock,
         const TabelaComandos& tabela = kComandos)
      : args(std::move(argumentos)), dm(ui, clock), comandos(tabela) {}

  std::vector<std::string> args;  // args[0] is the program
  TDM dm;
  const TabelaComandos& comandos;

  std::string Param(size_t i) const { return i < args.size() ? args[i] : std::string(); }
};

// The fields of an instruction line: cut at every "|", no quoting, no
// trimming; one empty field at the end is dropped, so an empty line has none.
std::vector<std::string> SeparaCampos(std::string_view linha);

// True when the first argument selects direct mode: its first four
// characters, after trimming, are a command word.
bool EscolheModoDireto(std::string_view argumento1);

// Runs an instruction file and writes its result file. Errors escape after
// the clean-up has written the standing result.
void ExecutaInstrucoes(Kurnex& k, const std::string& caminho);

// Runs the one command named by the first argument.
void ExecutaModoDireto(Kurnex& k);

// The whole program: answers --help and --version, chooses the mode, runs
// it, reports an escaping error on standard error (kind, message, CR LF).
// Returns the exit code.
int ExecutaKurnex(const std::vector<std::string>& args, IUiService& ui, IClock& clock);

}  // namespace kurno
