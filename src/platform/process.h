#pragma once
#include <string_view>

#include "platform/result.h"

// Starting programs and opening documents, without waiting for them.
namespace kurno::process {

// The system's simple program start: the command line is split as Windows
// splits one (platform/cmdline.h), the program is looked up on PATH and
// started detached: in a session of its own, with no descriptors but 0 to 2,
// and never left as a zombie of this process. A program that cannot be found
// or executed is a failure seen at once (kNotFound, kAccess); an empty line
// is kInvalidInput.
Status StartCommandLine(std::string_view line);

// Opens a document with the program the desktop associates with its type,
// detached like StartCommandLine. kUnsupported when the desktop offers no
// opener.
Status OpenWithShell(std::string_view path);

}  // namespace kurno::process
