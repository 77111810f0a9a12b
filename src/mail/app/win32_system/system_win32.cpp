#include <windows.h>

#include "mail/app/system.h"
#include "platform/win32/wide.h"

namespace kurno::kurnomail::sys {

// The wide environment: the narrow one is in the ANSI code page and loses
// what it cannot hold.
std::optional<std::string> EnvironmentVariable(const std::string& name) {
  const std::wstring wname = win32::Widen(name);
  SetLastError(ERROR_SUCCESS);
  DWORD n = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
  if (n == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::wstring value(n, L'\0');
  n = GetEnvironmentVariableW(wname.c_str(), value.data(), n);
  value.resize(n);
  return win32::Narrow(value);
}

std::optional<std::string> DriveRoot(char letter) {
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
  if (GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR) return std::nullopt;
  return std::string{letter, ':', '\\'};
}

char PathSeparator() {
  return '\\';
}

}  // namespace kurno::kurnomail::sys
