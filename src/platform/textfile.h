#pragma once
#include <string>
#include <string_view>
#include <vector>

// Text files as the Windows programs read and write them.
namespace kurno::textfile {

// Decodes file bytes to UTF-8: a UTF-8, UTF-16 LE or UTF-16 BE byte-order
// mark selects that encoding, anything else is the ANSI code page.
std::string Decode(std::string_view bytes);

// Cuts text into lines at CR LF, LF or a lone CR; a break after the last line
// adds no empty line.
std::vector<std::string> SplitLines(std::string_view text);

// Reads a whole file's bytes. Throws KurnoError ("EFOpenError") when the
// path cannot be opened as a regular file or cannot be read.
std::string ReadBytes(const std::string& path);

// Reads and decodes a text file into lines.
std::vector<std::string> ReadLines(const std::string& path);

// Writes `text` (UTF-8, already holding its CR LF breaks) in the ANSI code
// page, without byte-order mark. The file is written beside its final name
// and renamed over it, so a reader never sees half a file. Throws KurnoError
// ("EFCreateError") on failure.
void WriteAnsi(const std::string& path, std::string_view text);

}  // namespace kurno::textfile
