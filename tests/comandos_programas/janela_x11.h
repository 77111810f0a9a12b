#pragma once
// A test window drawn with plain Xlib, kept apart from the tests: Xlib's
// macros (None, Bool, Status) clash with GoogleTest's names.
#include <string>

namespace kurno::testing {

// Runs in a child process: opens `display`, maps a window titled `netName`
// (_NET_WM_NAME, UTF-8) and/or `wmName` (WM_NAME, ISO 8859-1; when both
// are empty the window has an empty _NET_WM_NAME), with
// _NET_WM_PID and WM_PROTOCOLS = WM_DELETE_WINDOW, writes "pronta\n" to
// `prontoFd`, then appends "fechar" or "outra" to `log` for every client
// message and ends with exit code 0 on a close request. Returns only when
// the display cannot be opened.
void DesenhaJanela(const std::string& display, const std::string& netName,
                   const std::string& wmName, const std::string& log, int prontoFd);

}  // namespace kurno::testing
