#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"
#include "platform/result.h"

// Text files as the Windows programs read and write them.
namespace kurno::textfile {

// Decodes file bytes to UTF-8: a UTF-8, UTF-16 LE or UTF-16 BE byte-order
// mark selects that encoding, anything else is the ANSI code page.
std::string Decode(std::string_view bytes);

// Cuts text into lines at CR LF, LF or a lone CR; a break after the last line
// adds no empty line.
std::vector<std::string> SplitLines(std::string_view text);

// A whole file's bytes. The error's message reads
// "Cannot open file "<path>". <cause>".
Result<std::string> LoadBytes(const std::string& path);

// A text file, decoded, in lines.
Result<std::vector<std::string>> LoadLines(const std::string& path);

// Writes `text` (UTF-8, already holding its CR LF breaks) in the ANSI code
// page, without byte-order mark, replacing the file whole (see
// fs::WriteWholeFileAtomic). The error's message reads
// "Cannot create file "<path>". <cause>".
Status SaveAnsi(const std::string& path, std::string_view text);

// The same for the system's own error paths (the runner's boundary, the mail
// component), which report a failure as an exception: "EFOpenError" for the
// readers, "EFCreateError" for the writer.
inline std::string ReadBytes(const std::string& path) {
  return ValueOrThrow(LoadBytes(path), "EFOpenError");
}
inline std::vector<std::string> ReadLines(const std::string& path) {
  return ValueOrThrow(LoadLines(path), "EFOpenError");
}
inline void WriteAnsi(const std::string& path, std::string_view text) {
  ThrowIfError(SaveAnsi(path, text), "EFCreateError");
}

}  // namespace kurno::textfile
