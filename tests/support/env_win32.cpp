// The C run time keeps its own copy of the environment: _wputenv_s changes
// both it and the process's, so getenv and GetEnvironmentVariable agree.
#include <windows.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "support/env.h"

namespace kurno::testing {
namespace {

std::wstring Wide(const std::string& utf8) {
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

std::string Utf8(const std::wstring& w) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                      nullptr);
  return s;
}

}  // namespace

void SetEnv(const std::string& name, const std::string& value) {
  // An empty value would remove the variable; nothing here needs one.
  if (value.empty()) throw std::invalid_argument("SetEnv: empty value for " + name);
  if (_wputenv_s(Wide(name).c_str(), Wide(value).c_str()) != 0) {
    throw std::runtime_error("SetEnv: cannot set " + name);
  }
}
void UnsetEnv(const std::string& name) {
  _wputenv_s(Wide(name).c_str(), L"");
}
std::optional<std::string> GetEnv(const std::string& name) {
  const std::wstring w = Wide(name);
  const DWORD n = GetEnvironmentVariableW(w.c_str(), nullptr, 0);
  if (n == 0) return std::nullopt;
  std::wstring v(n, L'\0');
  const DWORD got = GetEnvironmentVariableW(w.c_str(), v.data(), n);
  v.resize(got);
  return Utf8(v);
}

}  // namespace kurno::testing
