#pragma once
#include <string>
#include <string_view>

#include "platform/result.h"

// File-system primitives the commands build on. Paths are UTF-8; a path that
// holds a NUL character names nothing. Failures carry the system's own text
// for the cause (such as "No such file or directory") as their message; the
// caller puts it in context.
namespace kurno::fs {

// True when the path names something that exists and is not a folder
// (a link is followed; a dangling link names nothing).
bool FileExists(std::string_view path);
bool DirectoryExists(std::string_view path);

// Creates the folder and any missing parents; succeeds when it exists
// afterwards.
Status ForceDirectories(std::string_view path);

// Reads a regular file whole. Folders, devices and pipes are refused.
Result<std::string> ReadWholeFile(std::string_view path);

// Replaces a file whole, so that a reader sees the old or the new content and
// never half of one: the bytes go to a new, uniquely named file beside the
// target (created exclusively, so neither a second writer nor a name planted
// in a shared folder can be written through), which is then renamed over it.
// The new file keeps the replaced file's permission bits and, where the
// process may set them, its owner and group. When the path is a symbolic
// link, the file it points to is replaced (the link is resolved once, the
// temporary goes beside that file) and the link stays as it was.
Status WriteWholeFileAtomic(std::string_view path, std::string_view bytes);

}  // namespace kurno::fs
