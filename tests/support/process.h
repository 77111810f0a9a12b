#pragma once
// Test support: run a built program in a temporary folder and read what it
// wrote. Every test executable links its library (kurno_testprocess).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kurno::testing {

struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// The built programs and the source tree: the environment can point
// elsewhere, else the tree the test was built from.
inline std::string BinDir() {
  const char* d = std::getenv("KURNO_BIN_DIR");
  return d && *d ? d : KURNO_TEST_BIN_DIR;
}
inline std::string SourceDir() {
  const char* d = std::getenv("KURNO_SOURCE_DIR");
  return d && *d ? d : KURNO_TEST_SOURCE_DIR;
}

// This process's id (names of temporary things).
int ProcessId();

// Paths given as text are UTF-8 (the programs' text on every platform); the
// C++ library would read a narrow path in the ANSI code page on Windows.
inline std::filesystem::path Utf8Path(std::string_view s) {
  return std::filesystem::path(std::u8string(s.begin(), s.end()));
}
inline std::string Utf8String(const std::filesystem::path& p) {
  const std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
inline std::string ReadFile(const std::string& p) {
  return ReadFile(Utf8Path(p));
}
inline std::string ReadFile(const char* p) {
  return ReadFile(Utf8Path(p));
}

inline void WriteFile(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
inline void WriteFile(const std::string& p, std::string_view bytes) {
  WriteFile(Utf8Path(p), bytes);
}
inline void WriteFile(const char* p, std::string_view bytes) {
  WriteFile(Utf8Path(p), bytes);
}

// A fresh folder under the system's temp folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    // A name nobody else picks: the process id and a random part; created
    // exclusively, so a clash means trying another name.
    const auto base = std::filesystem::temp_directory_path();
    std::random_device seed;
    std::mt19937_64 gen((uint64_t{seed()} << 32) ^ seed() ^ static_cast<uint64_t>(ProcessId()));
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::filesystem::path p = base / ("kurno-test-" + std::to_string(ProcessId()) + "-" +
                                        std::to_string(gen() % 1000000000));
      std::error_code ec;
      if (std::filesystem::create_directory(p, ec)) {
        path_ = p;
        return;
      }
    }
    throw std::runtime_error("cannot create a temporary folder");
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // The path of `name` in the folder, as UTF-8 text.
  std::string operator/(std::string_view name) const { return Utf8String(path_ / Utf8Path(name)); }

 private:
  std::filesystem::path path_;
};

// Runs argv[0] (a path; on Windows ".exe" may be left out) with the
// current environment plus `env` entries ("NAME=value", overriding), in
// `cwd`, standard input empty, and collects its output and exit code.
// One implementation per platform (process_posix.cpp, process_win32.cpp).
RunResult Run(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
              const std::string& cwd = {});

}  // namespace kurno::testing
