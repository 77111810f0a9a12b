#include "platform/textfile.h"

#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/fs.h"

namespace kurno::textfile {

std::string Decode(std::string_view b) {
  auto starts = [&](std::string_view bom) { return b.substr(0, bom.size()) == bom; };
  if (starts("\xEF\xBB\xBF")) return codepage::SanitizeUtf8(b.substr(3));
  if (starts("\xFF\xFE")) return codepage::Utf16ToUtf8(b.substr(2), false);
  if (starts("\xFE\xFF")) return codepage::Utf16ToUtf8(b.substr(2), true);
  return codepage::AnsiToUtf8(b);
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  const size_t n = text.size();
  while (start < n) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
    if (text[end] == '\r' && start < n && text[start] == '\n') ++start;
  }
  return lines;
}

std::string ReadBytes(const std::string& path) {
  std::string bytes;
  std::string err;
  if (!fs::ReadWholeFile(path, bytes, err)) {
    throw KurnoError("EFOpenError", "Cannot open file \"" + path + "\". " + err);
  }
  return bytes;
}

std::vector<std::string> ReadLines(const std::string& path) {
  return SplitLines(Decode(ReadBytes(path)));
}

void WriteAnsi(const std::string& path, std::string_view text) {
  std::string err;
  if (!fs::WriteWholeFileAtomic(path, codepage::Utf8ToAnsi(text), err)) {
    throw KurnoError("EFCreateError", "Cannot create file \"" + path + "\". " + err);
  }
}

}  // namespace kurno::textfile
