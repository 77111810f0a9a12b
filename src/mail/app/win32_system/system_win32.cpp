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

// The console shows bytes in its output code page (850 on a Brazilian
// Windows), which would turn the log's accents into other letters; the log
// stays UTF-8 (as on Linux and as a file captures it) and the console is
// told so for the run, then given its code page back.
ConsoleUtf8::ConsoleUtf8() {
  DWORD mode = 0;
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE || !GetConsoleMode(out, &mode)) return;
  const UINT cp = GetConsoleOutputCP();
  if (cp == 0 || cp == CP_UTF8) return;
  if (SetConsoleOutputCP(CP_UTF8)) previous_ = cp;
}

ConsoleUtf8::~ConsoleUtf8() {
  if (previous_ != 0) SetConsoleOutputCP(previous_);
}

}  // namespace kurno::kurnomail::sys
