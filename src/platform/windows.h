#pragma once
#include <string_view>

#include "platform/result.h"

// Top-level windows of the desktop, found by title.
namespace kurno::windows {

enum class Request {
  kClose,  // as the window's close button: the program may ask or clean up
  kQuit,   // the program ends at once
};

// Posts `request`, without waiting, to the first top-level window whose
// title matches `title` (TitlesMatch). The value is whether a window
// matched; an empty title matches no window, and where no window system is
// reachable there is no window. The
// window-system library is loaded only when this is first called.
Result<bool> PostToWindow(std::string_view title, Request request);

// Titles compare as the desktop compares them: equal after folding letter
// case, for accented Latin, Greek and Cyrillic letters as for ASCII.
// Invalid UTF-8 bytes compare as themselves.
bool TitlesMatch(std::string_view a, std::string_view b);

}  // namespace kurno::windows
