/*
 * Reads and writes the programs' text files. LoadLines runs LoadBytes, then Decode, which picks
 * the encoding from a byte-order mark, then SplitLines. SaveAnsi converts UTF-8 to the ANSI code
 * page and writes the file atomically. Both put the path in front of any error's message.
 */
#include "platform/textfile.h"

#include "platform/ascii.h"
#include "platform/codepage.h"
#include "platform/fs.h"

namespace kurno::textfile {

std::string Decode(std::string_view b) {
  // Comparing a prefix of at most bom.size() bytes means a file shorter than the mark simply does
  // not match.
  auto starts = [&](std::string_view bom) { return b.substr(0, bom.size()) == bom; };
  if (starts("\xEF\xBB\xBF")) return codepage::SanitizeUtf8(b.substr(3));
  if (starts("\xFF\xFE")) return codepage::Utf16ToUtf8(b.substr(2), false);
  if (starts("\xFE\xFF")) return codepage::Utf16ToUtf8(b.substr(2), true);
  return codepage::AnsiToUtf8(b);
}

std::vector<std::string> SplitLines(std::string_view text) {
  return ascii::SplitLines(text);
}

Result<std::string> LoadBytes(const std::string& path) {
  Result<std::string> bytes = fs::ReadWholeFile(path);
  if (!bytes) {
    // The error's kind is kept; only the message gains the path.
    return Error{bytes.error().kind, "Cannot open file \"" + path + "\". " + bytes.error().message};
  }
  return bytes;
}

Result<std::vector<std::string>> LoadLines(const std::string& path) {
  Result<std::string> bytes = LoadBytes(path);
  if (!bytes) return bytes.error();
  return SplitLines(Decode(*bytes));
}

Status SaveAnsi(const std::string& path, std::string_view text) {
  Status s = fs::WriteWholeFileAtomic(path, codepage::Utf8ToAnsi(text));
  if (!s) {
    return Error{s.error().kind, "Cannot create file \"" + path + "\". " + s.error().message};
  }
  return s;
}

}  // namespace kurno::textfile
