#include "win32_support.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/win32/wide.h"

namespace kurno::kurnomail::win32test {
namespace fs = std::filesystem;
using kurno::win32::Narrow;
using kurno::win32::Widen;

namespace {

// One argument as CommandLineToArgvW reads it back: quoted, a quote
// escaped, and the backslashes before a quote doubled.
std::wstring Quote(const std::wstring& arg) {
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      out.append(backslashes * 2 + 1, L'\\');
    } else {
      out.append(backslashes, L'\\');
    }
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

HANDLE InheritableFile(const fs::path& p) {
  SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
  return CreateFileW(p.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::string WinePath(const std::string& path) {
  // A path that names its drive already is left as it is.
  std::string out = path.size() >= 2 && path[1] == ':' ? path : "Z:" + path;
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

std::string TFixture::Dir() {
  return WinePath(KURNO_WIN32_FIXTURE_DIR);
}

int TFixture::Port(const char* listener) {
  const std::wstring ini = Widen(Dir() + "\\ports.ini");
  return static_cast<int>(GetPrivateProfileIntW(L"Ports", Widen(listener).c_str(), 0, ini.c_str()));
}

std::string TFixture::CaFile() {
  return Dir() + "\\ca.pem";
}

std::vector<TReceived> TFixture::Messages() {
  std::map<long, fs::path> numbered;
  const fs::path mail = fs::path(Widen(Dir() + "\\mail"));
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(mail, ec)) {
    if (e.path().extension() == L".json") numbered[std::stol(e.path().stem().wstring())] = e.path();
  }
  std::vector<TReceived> out;
  for (const auto& [n, json] : numbered) {
    fs::path eml = json;
    eml.replace_extension(L".eml");
    out.push_back({ReadBytes(json), ReadBytes(eml)});
  }
  return out;
}

std::string KurnomailExe() {
  return WinePath(KURNO_TEST_BIN_DIR) + "\\kurnomail.exe";
}

TRunResult RunRedirected(const std::vector<std::string>& args) {
  TTempDir dir;
  const fs::path outFile = dir.path() / L"out.txt";
  const fs::path errFile = dir.path() / L"err.txt";
  HANDLE out = InheritableFile(outFile);
  HANDLE err = InheritableFile(errFile);
  std::wstring line = Quote(Widen(KurnomailExe()));
  for (const auto& a : args) line += L" " + Quote(Widen(a));

  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = INVALID_HANDLE_VALUE;
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  TRunResult r;
  const std::wstring exe = Widen(KurnomailExe());
  if (CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                     &pi)) {
    // A bound only against a program that hangs; a send here takes well
    // under a second.
    r.finished = WaitForSingleObject(pi.hProcess, 120000) == WAIT_OBJECT_0;
    if (!r.finished) TerminateProcess(pi.hProcess, 99);
    GetExitCodeProcess(pi.hProcess, &r.exitCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  CloseHandle(out);
  CloseHandle(err);
  r.out = ReadBytes(outFile);
  r.err = ReadBytes(errFile);
  return r;
}

TTempDir::TTempDir() {
  wchar_t base[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, base);
  static int serial = 0;
  for (;;) {
    path_ = fs::path(base) / (L"kurnomail-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(++serial));
    if (fs::create_directories(path_)) break;
  }
}

TTempDir::~TTempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary);
  f << bytes;
}

std::string ReadBytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace kurno::kurnomail::win32test
