#pragma once
#include <string>
#include <vector>

#include "support/process.h"

// What KurnoMail's tests under wine share: the Linux-side SMTP server that
// the fixture started, and the built program.
namespace kurno::kurnomail::win32test {

// The fixture's folder, its listeners' ports, the trusted authority's
// certificate, and the messages the server has received (<n>.json, as
// node's JSON.stringify wrote them, with the raw <n>.eml beside them), in
// the order they came.
struct TReceived {
  std::string json;
  std::string eml;
};
class TFixture {
 public:
  static std::string Dir() { return KURNO_WIN32_FIXTURE_DIR; }
  static int Port(const char* listener);
  static std::string CaFile() { return Dir() + "\\ca.pem"; }
  static std::vector<TReceived> Messages();
};

// kurnomail.exe beside the tests' build.
inline std::string KurnomailExe() {
  return kurno::testing::BinDir() + "\\kurnomail.exe";
}

}  // namespace kurno::kurnomail::win32test
