#pragma once
// A temporary folder laid out for the listing commands: an origin folder
// "orig/", a "Dir.InI" that points every listing there and at "lista.txt",
// and helpers to make entries with given stamps. Local time is UTC while a
// test runs, so stamps read the same everywhere: set here on Linux; on
// Windows the zone is the process's from its start (the scripts run wine
// with TZ=UTC0), so it is only checked.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/localtime.h"
#include "runner/roda_kurnex.h"
#include "support/env.h"

namespace kurno::testing {

class Listagem : public ::testing::Test {
 protected:
  void SetUp() override {
    tz_.emplace("TZ", "UTC0");
    tzset();
    ASSERT_EQ(ToLocalTime(0).utcOffsetSeconds, 0) << "local time must be UTC (TZ=UTC0)";
    std::filesystem::create_directory(k.Caminho("orig"));
    EscreveDirIni("orig/");
  }
  void TearDown() override {
    tz_.reset();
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
    Carimba(p, quando);
  }
  static void Carimba(const std::string& caminho, std::time_t quando) {
    using std::chrono::file_clock;
    std::error_code ec;
    std::filesystem::last_write_time(
        Utf8Path(caminho), file_clock::from_sys(std::chrono::system_clock::from_time_t(quando)),
        ec);
    ASSERT_FALSE(ec) << caminho << ": " << ec.message();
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
  std::optional<ScopedEnv> tz_;
};

}  // namespace kurno::testing
