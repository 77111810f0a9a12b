// Running a program for a test with CreateProcessW: the arguments quoted as
// the C run time splits them again, output into files, the environment a
// block of our own.
#include <windows.h>

#include "support/process.h"

namespace kurno::testing {
namespace {

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                    static_cast<int>(utf8.size()), nullptr, 0);
  if (n <= 0) throw std::runtime_error("not UTF-8: " + utf8);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

// One argument as CommandLineToArgvW and the C run time read it back:
// backslashes are literal unless they come before a quote.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    if (c == L'"') slashes = slashes * 2 + 1;
    line.append(slashes, L'\\');
    slashes = 0;
    line += c;
  }
  line.append(slashes * 2, L'\\');
  line += L'"';
}

std::wstring NameOf(const std::wstring& entry) {
  // "=C:=C:\\x" entries (the per-drive folders) start with '='.
  const size_t eq = entry.find(L'=', 1);
  std::wstring name = entry.substr(0, eq);
  CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
  return name;
}

// The current environment with `overrides` put in; names compare without
// case, as Windows does.
std::wstring EnvironmentBlock(const std::vector<std::string>& overrides) {
  std::vector<std::wstring> entries;
  if (wchar_t* block = GetEnvironmentStringsW()) {
    for (const wchar_t* e = block; *e; e += wcslen(e) + 1) entries.emplace_back(e);
    FreeEnvironmentStringsW(block);
  }
  for (const auto& o : overrides) {
    const std::wstring w = Wide(o);
    const std::wstring name = NameOf(w);
    std::erase_if(entries, [&](const std::wstring& e) { return NameOf(e) == name; });
    // "NAME=" removes the variable, as an empty value cannot be told apart
    // from a missing one by most programs anyway.
    if (w.size() > name.size() + 1) entries.push_back(w);
  }
  std::wstring out;
  for (const auto& e : entries) out += e + L'\0';
  out += L'\0';
  return out;
}

HANDLE Inheritable(const std::string& path, bool write) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE h = CreateFileW(Wide(path).c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                         write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
  return h;
}

}  // namespace

int ProcessId() {
  return static_cast<int>(GetCurrentProcessId());
}

RunResult Run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              const std::string& cwd) {
  TempDir io;
  HANDLE in = Inheritable("NUL", false);
  HANDLE out = Inheritable(io / "out", true);
  HANDLE err = Inheritable(io / "err", true);

  std::wstring line;
  for (const auto& a : argv) {
    if (!line.empty()) line += L' ';
    AppendQuoted(line, Wide(a));
  }
  std::wstring block = EnvironmentBlock(env);
  const std::wstring dir = Wide(cwd);

  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                                      CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, block.data(),
                                      dir.empty() ? nullptr : dir.c_str(), &si, &pi);
  const DWORD startError = GetLastError();
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  if (!started) {
    throw std::runtime_error("cannot start " + argv[0] + " (error " + std::to_string(startError) +
                             ")");
  }
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);

  RunResult r;
  r.exitCode = static_cast<int>(code);
  r.out = ReadFile(io.path() / "out");
  r.err = ReadFile(io.path() / "err");
  return r;
}

}  // namespace kurno::testing
