// windows.h first: shellapi.h builds on its types.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <string>

#include "platform/process.h"
#include "platform/win32/wide.h"

namespace kurno::process {

// The system's simple program start: the line goes to CreateProcess as it
// is (the system splits it and looks the program up), in a shown window,
// with none of this process's handles, and is not waited for.
Status StartCommandLine(std::string_view line) {
  if (line.find_first_not_of(" \t") == std::string_view::npos || line.find('\0') != line.npos) {
    return Error{ErrorKind::kInvalidInput, "The command line is empty."};
  }
  std::wstring wide = win32::Widen(line);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, wide.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi)) {
    return win32::LastError();
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return Success();
}

Status OpenWithShell(std::string_view path) {
  Result<std::wstring> wide = win32::WidePath(path);
  if (!wide) return wide.error();
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // Errors come back as values, never as a box of the shell's.
  info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.lpVerb = L"open";
  info.lpFile = wide->c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) {
    const DWORD e = GetLastError();
    if (e == ERROR_NO_ASSOCIATION)
      return Error{ErrorKind::kUnsupported, win32::WinError(e).message};
    return win32::WinError(e);
  }
  return Success();
}

}  // namespace kurno::process
