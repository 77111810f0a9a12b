#pragma once
#include <string>
#include <string_view>

#include "platform/result.h"

// UTF-8, the programs' text, to and from UTF-16, the Windows API's.
namespace kurno::win32 {

// Invalid UTF-8 becomes U+FFFD.
std::wstring Widen(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string Narrow(std::wstring_view utf16);

// A path for the wide file API; an empty path or one that holds a NUL
// character names nothing and is refused.
Result<std::wstring> WidePath(std::string_view utf8);

// The error of a Windows error code: its kind, and the system's text for it
// (without the line end FormatMessage leaves) as the message.
Error WinError(unsigned long code);
// The error of GetLastError().
Error LastError();

}  // namespace kurno::win32
