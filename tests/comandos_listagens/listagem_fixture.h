#pragma once
// A temporary folder laid out for the listing commands: an origin folder
// "orig/", a "Dir.InI" that points every listing there and at "lista.txt",
// and helpers to make entries with given stamps. Local time is UTC while a
// test runs, so stamps read the same everywhere.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "runner/roda_kurnex.h"

namespace kurno::testing {

class Listagem : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    if (tz) tzAntes_ = tz;
    setenv("TZ", "UTC0", 1);
    tzset();
    std::filesystem::create_directory(k.Caminho("orig"));
    EscreveDirIni("orig/");
  }
  void TearDown() override {
    if (tzAntes_) {
      setenv("TZ", tzAntes_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

  // "Dir.InI" with the three sections naming `origem` (relative to the
  // temporary folder; empty: the key is left out) and "lista.txt".
  void EscreveDirIni(const std::string& origem, const std::string& nome = "Dir.InI") {
    std::string texto;
    for (const char* secao : {"EXECDIR", "EXECDIRF", "EXECDIRD"}) {
      texto += std::string("[") + secao + "]\r\n";
      if (!origem.empty()) texto += "Path_Origem=" + k.Caminho(origem) + "\r\n";
      texto += "Path_Destino=" + k.Caminho("lista.txt") + "\r\n";
    }
    WriteFile(k.Caminho(nome), texto);
  }

  // A file in the origin folder, last written at `quando` (UTC).
  void Arquivo(const std::string& nome, std::time_t quando = 1772704800 /* 2026-03-05 10:00 */) {
    const std::string p = k.Caminho("orig/" + nome);
    WriteFile(p, "x");
    Carimba(p, quando, 0);
  }
  static void Carimba(const std::string& caminho, std::time_t quando, int flags) {
    const timespec t[2] = {{quando, 0}, {quando, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, caminho.c_str(), t, flags), 0) << caminho;
  }
  void Pasta(const std::string& nome) {
    std::filesystem::create_directory(k.Caminho("orig/" + nome));
  }

  std::optional<std::string> Lista() const {
    if (!std::filesystem::exists(k.Caminho("lista.txt"))) return std::nullopt;
    return ReadFile(k.Caminho("lista.txt"));
  }

  RodaKurnex k;

 private:
  std::optional<std::string> tzAntes_;
};

}  // namespace kurno::testing
