/*
 * Converts text between UTF-8 and the UTF-16 that Windows' wide calls take, checks a path before
 * it is widened, and turns Windows error codes into Error values with an ErrorKind and the
 * system's message text. WidePath builds on Widen, LastError on WinError, and WinError uses Narrow
 * for the message.
 */
#include "platform/win32/wide.h"

#include <windows.h>

namespace kurno::win32 {

// The first call only measures the UTF-16 length and the second fills a string of exactly that
// size. A failed measuring call returns 0, so the result is then empty.
std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

// Empty paths and embedded NULs are refused because the wide path is passed on as a C string,
// where a NUL would silently cut it short.
Result<std::wstring> WidePath(std::string_view utf8) {
  if (utf8.empty()) return Error{ErrorKind::kInvalidInput, "The file name is empty."};
  if (utf8.find('\0') != std::string_view::npos) {
    return Error{ErrorKind::kInvalidInput, "The file name is invalid."};
  }
  return Widen(utf8);
}

// Codes not listed stay kIo; for example, ERROR_FILE_NOT_FOUND (2) becomes kNotFound.
Error WinError(unsigned long code) {
  ErrorKind kind = ErrorKind::kIo;
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_DRIVE:
      kind = ErrorKind::kNotFound;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      kind = ErrorKind::kAccess;
      break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_DIR_NOT_EMPTY:
      kind = ErrorKind::kExists;
      break;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_PARAMETER:
      kind = ErrorKind::kInvalidInput;
      break;
    default:
      break;
  }
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message;
  // The buffer was allocated by FormatMessageW with LocalAlloc, so it must be released with
  // LocalFree.
  if (n > 0 && text) message = Narrow(std::wstring_view(text, n));
  if (text) LocalFree(text);
  // The system text ends in a line break, which is stripped so the message fits on one line.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
    message.pop_back();
  }
  if (message.empty()) message = "Windows error " + std::to_string(code);
  return Error{kind, std::move(message)};
}

// This must run before any other Windows call that could overwrite the thread's last-error code.
Error LastError() {
  return WinError(GetLastError());
}

}  // namespace kurno::win32
