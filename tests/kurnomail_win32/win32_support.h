#pragma once
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

// What KurnoMail's tests under wine share: the Linux-side SMTP server that
// the fixture started, the built program, and running it as a Windows
// caller does.
namespace kurno::kurnomail::win32test {

// A Linux path as a Windows program sees it under wine (drive Z: is the
// root of the Linux file system); a Windows path stays as it is.
std::string WinePath(const std::string& path);

// The fixture's folder, its listeners' ports, the trusted authority's
// certificate, and the messages the server has received (<n>.json, as
// node's JSON.stringify wrote them, with the raw <n>.eml beside them).
struct TReceived {
  std::string json;
  std::string eml;
};
class TFixture {
 public:
  static std::string Dir();
  static int Port(const char* listener);
  static std::string CaFile();
  static std::vector<TReceived> Messages();
};

// kurnomail.exe beside the tests' build.
std::string KurnomailExe();

struct TRunResult {
  DWORD exitCode = 0;
  std::string out;  // the bytes the program wrote to its standard output
  std::string err;
  bool finished = false;
};
// Runs the program with its standard output and error redirected to files,
// as a scheduled job does, and waits for it to end.
TRunResult RunRedirected(const std::vector<std::string>& args);

// A folder of its own under the system's temporary folder, removed at the
// end.
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

void WriteBytes(const std::filesystem::path& p, const std::string& bytes);
std::string ReadBytes(const std::filesystem::path& p);

}  // namespace kurno::kurnomail::win32test
