#pragma once
// The built kurnex run in a temporary folder of its own, and what it wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"

namespace kurno::testing {

namespace fs = std::filesystem;

struct Kurnex {
  TempDir dir;
  std::string temp = dir / "Temp";  // stands for C:\Temp

  Kurnex() { WriteFile(dir / "existe.txt", "x"), fs::create_directory(dir / "pasta"); }

  // {D} in instruction text stands for the test folder.
  std::string Expand(std::string text) const {
    for (size_t p; (p = text.find("{D}")) != std::string::npos;) {
      text.replace(p, 3, dir.path().string());
    }
    return text;
  }
  RunResult Run(std::vector<std::string> args) const {
    args.insert(args.begin(), BinDir() + "/kurnex");
    return testing::Run(args, {"KURNEX_UI=console", "KURNEX_TEMP_DIR=" + temp, "KURNO_CODEPAGE="},
                        dir.path().string());
  }
  RunResult RunFile(const std::string& name, const std::string& bytes) const {
    WriteFile(dir / name, Expand(bytes));
    return Run({dir / name});
  }
  bool Exists(const std::string& name) const { return fs::exists(dir / name); }
  std::string Read(const std::string& name) const { return ReadFile(dir / name); }
};

// The error report: kind and message, CR LF, exit code 1.
inline void ExpectReport(const RunResult& r, const std::string& kind) {
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err.rfind(kind + ": ", 0), 0u) << r.err;
  ASSERT_GE(r.err.size(), 2u);
  EXPECT_EQ(r.err.substr(r.err.size() - 2), "\r\n");
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line";
}

}  // namespace kurno::testing
