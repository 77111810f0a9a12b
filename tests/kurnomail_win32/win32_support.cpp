/*
 * Reads the SMTP fixture's directory: listener ports from ports.ini, and received messages as
 * pairs of numbered .json and .eml files.
 */
#include "win32_support.h"

#include <windows.h>

#include <filesystem>
#include <map>

namespace kurno::kurnomail::win32test {
namespace fs = std::filesystem;
using kurno::testing::ReadFile;
using kurno::testing::Utf8Path;

int TFixture::Port(const char* listener) {
  const fs::path ini = Utf8Path(Dir() + "\\ports.ini");
  // A missing file or key gives 0, which SetUp's check turns into a failure.
  return static_cast<int>(
      GetPrivateProfileIntW(L"Ports", Utf8Path(listener).wstring().c_str(), 0, ini.c_str()));
}

std::vector<TReceived> TFixture::Messages() {
  std::map<long, fs::path> numbered;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(Utf8Path(Dir() + "\\mail"), ec)) {
    // The map orders by number, so 10.json comes after 9.json; a missing mail folder sets ec and
    // yields no messages.
    if (e.path().extension() == L".json") numbered[std::stol(e.path().stem().wstring())] = e.path();
  }
  std::vector<TReceived> out;
  for (const auto& [n, json] : numbered) {
    fs::path eml = json;
    eml.replace_extension(L".eml");
    out.push_back({ReadFile(json), ReadFile(eml)});
  }
  return out;
}

}  // namespace kurno::kurnomail::win32test
