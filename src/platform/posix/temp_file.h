#pragma once
#include <sys/types.h>

#include <functional>
#include <string>

#include "platform/posix/errno_error.h"
#include "platform/result.h"

// A new file created beside another under a name nobody else holds.
namespace kurno::fs::posix {

struct TempFile {
  int fd = -1;
  std::string path;
};

// A random suffix for temporary names (twelve hex digits from the kernel's
// random source).
std::string RandomSuffix();

// Creates `beside` + ".~" + a suffix, exclusively (O_EXCL, never through a
// link that is already there), with `mode` before the umask. A name that is
// taken is passed over and the next suffix tried, up to a bound; `suffix`
// gives the suffixes (RandomSuffix outside tests).
Result<TempFile> CreateTempBeside(const std::string& beside, mode_t mode,
                                  const std::function<std::string()>& suffix = RandomSuffix);

}  // namespace kurno::fs::posix
