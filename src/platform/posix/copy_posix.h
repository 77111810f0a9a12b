#pragma once
// The copy engine shared by CopyFile and the cross-file-system move.
#include <sys/stat.h>

#include <string>

#include "platform/result.h"

namespace kurno::fileops::detail {

// Copies the open regular file `srcFd` (described by `st`) into a new
// temporary file in the folder of `target`, with the source's permissions
// and modification time. Returns the temporary file's path; on failure
// nothing is left behind.
Result<std::string> CopyToTempBeside(int srcFd, const struct stat& st, const std::string& target);

}  // namespace kurno::fileops::detail
