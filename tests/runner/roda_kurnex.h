#pragma once
// Runs Kurnex in this process against the real command table, in a
// temporary folder, with a scripted user interface and a fake clock: the
// quickest way to test a command through its instruction line.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui.h"
#include "runner/kurnex.h"
#include "support/fake_clock.h"
#include "support/process.h"
#include "support/scripted_ui.h"

namespace kurno::testing {

struct RodaKurnex {
  TempDir dir;
  ScriptedUi ui;
  FakeClock clock;

  // {D} in the text stands for the temporary folder (with a trailing "/").
  std::string Expande(std::string texto) const {
    const std::string pasta = dir.path().string() + "/";
    for (size_t p; (p = texto.find("{D}")) != std::string::npos;) texto.replace(p, 3, pasta);
    return texto;
  }
  std::string Caminho(const std::string& nome) const { return dir / nome; }

  // Writes `linhas` to "instr.txt" and runs it; returns the exit code.
  int Instrucoes(const std::string& linhas) {
    WriteFile(dir / "instr.txt", Expande(linhas));
    return ExecutaKurnex({"kurnex", dir / "instr.txt"}, ui, clock);
  }
  // Runs a direct-mode command line (without the program name).
  int Direto(std::vector<std::string> args) {
    for (auto& a : args) a = Expande(a);
    args.insert(args.begin(), "kurnex");
    return ExecutaKurnex(args, ui, clock);
  }
  // The result file, or nothing when none was written.
  std::optional<std::string> Retorno() const {
    if (!std::filesystem::exists(dir / "instr.ret")) return std::nullopt;
    return ReadFile(dir / "instr.ret");
  }
};

}  // namespace kurno::testing
