#pragma once
#include "platform/result.h"

namespace kurno::posix {

// The error of an errno value: its kind, and the system's text for it as the
// message.
Error ErrnoError(int e);

}  // namespace kurno::posix
