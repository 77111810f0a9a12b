#pragma once
#include <string>
#include <string_view>

// File-system primitives the commands build on. Paths are UTF-8; a path that
// holds a NUL character names nothing.
namespace kurno::fs {

// True when the path names something that exists and is not a folder
// (a link is followed; a dangling link names nothing).
bool FileExists(std::string_view path);
bool DirectoryExists(std::string_view path);

// Creates the folder and any missing parents. True when it exists afterwards.
bool ForceDirectories(std::string_view path);

// Reads a regular file whole. On failure returns false with a description.
bool ReadWholeFile(std::string_view path, std::string& out, std::string& error);

// Writes a file whole through a temporary file beside it and an atomic rename.
bool WriteWholeFileAtomic(std::string_view path, std::string_view bytes, std::string& error);

}  // namespace kurno::fs
