/*
 * Pasta owns a TempDir and runs the kurnex binary from BinDir() inside it, with the console UI, a
 * "Temp" subfolder as its temporary folder and an empty code page variable. Kurnex expands "{D}"
 * in every argument before running. Instrucoes writes the expanded lines to instr.txt and passes
 * that path as the only argument. Nomes then shows the whole tree the run left.
 */
#pragma once
// A temporary folder for running the built kurnex on file commands: "{D}"
// in arguments and instruction lines stands for the folder.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"

namespace kurno::testing {

struct Pasta {
  TempDir dir;
  std::string P(const std::string& nome) const { return dir / nome; }
  std::string Expande(std::string t) const {
    // The search restarts from the start each pass, so every "{D}" is replaced.
    for (size_t p; (p = t.find("{D}")) != std::string::npos;)
      t.replace(p, 3, Utf8String(dir.path()));
    return t;
  }
  std::vector<std::string> Env() const {
    return {"KURNEX_UI=console", "KURNEX_TEMP_DIR=" + P("Temp"), "KURNO_CODEPAGE="};
  }
  RunResult Kurnex(std::vector<std::string> args) const {
    for (auto& a : args) a = Expande(a);
    args.insert(args.begin(), BinDir() + "/kurnex");
    return Run(args, Env(), Utf8String(dir.path()));
  }
  RunResult Instrucoes(const std::string& linhas) const {
    WriteFile(P("instr.txt"), Expande(linhas));
    return Kurnex({P("instr.txt")});
  }
  std::vector<std::string> Nomes() const {
    std::vector<std::string> n;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path())) {
      // Folders are listed as entries too, and generic_u8string gives forward slashes, so
      // "velha/sub/x" matches on every platform.
      n.push_back(Utf8String(std::filesystem::relative(e.path(), dir.path()).generic_u8string()));
    }
    std::sort(n.begin(), n.end());
    return n;
  }
};

}  // namespace kurno::testing
