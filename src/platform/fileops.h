#pragma once
#include <ctime>
#include <string_view>

#include "platform/result.h"

// Copy, move and delete of files and folder trees, with the guarantees the
// file commands rely on. Paths are UTF-8; a path holding a NUL names nothing.
namespace kurno::fileops {

// Copies a regular file to `to`, replacing a file there. The bytes go to a
// temporary file in the destination's folder that takes the source's
// modification time and permissions and is renamed into place only when
// complete: on any failure the temporary file is removed and an existing
// destination is left as it was. A read-only destination is not replaced
// (kAccess); a destination that is a folder is refused (kExists); a source
// that is no regular file is refused (kInvalidInput). Copying a file onto
// itself (the same name, a hard link or a symbolic link to it) succeeds
// without touching it.
Status CopyFile(std::string_view from, std::string_view to);

// Moves a file or folder to a new name, never replacing what is there
// (kExists), with no window between that check and the move. A file moves
// to another file system by copy and delete; a folder does not (kUnsupported).
Status MoveFile(std::string_view from, std::string_view to);

// Deletes as the desktop shell's silent delete does: a file, a folder with
// everything in it, or the entries matching "*" and "?" in the last path
// component (compared without regard to ASCII case). Nothing goes to a
// trash, symbolic links are removed and never followed, the walk never
// leaves the file system it started on, and a file-system root, the home
// folder and the folders above it are refused (kAccess). kNotFound when
// nothing matched; otherwise the first error met, after deleting what could
// be deleted.
Status DeleteSilently(std::string_view path);

// True when both paths name one existing file (after following links).
bool SameFile(std::string_view a, std::string_view b);

// A file's last-write time (a link is followed), in seconds since the epoch.
Result<std::time_t> LastWriteTime(std::string_view path);

}  // namespace kurno::fileops
