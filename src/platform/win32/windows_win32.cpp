#include <windows.h>

#include <string>

#include "platform/win32/wide.h"
#include "platform/windows.h"

namespace kurno::windows {
namespace {

struct Search {
  std::string_view title;
  HWND found = nullptr;
};

BOOL CALLBACK Visit(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  const int n = GetWindowTextLengthW(hwnd);
  if (n <= 0) return TRUE;
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  const int got = GetWindowTextW(hwnd, text.data(), n + 1);
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  if (!TitlesMatch(win32::Narrow(text), search->title)) return TRUE;
  search->found = hwnd;
  return FALSE;
}

}  // namespace

// The top-level windows in the system's order (top of the stack first), as
// a search by title finds them.
Result<bool> PostToWindow(std::string_view title, Request request) {
  if (title.empty()) return false;
  Search search{title};
  EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
  if (!search.found) return false;
  const UINT message = request == Request::kClose ? WM_CLOSE : WM_QUIT;
  if (!PostMessageW(search.found, message, 0, 0)) return win32::LastError();
  return true;
}

}  // namespace kurno::windows
