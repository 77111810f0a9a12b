// The instruction-file reader and the line splitter on arbitrary bytes: the
// decoder must always give valid UTF-8, lines must hold no break, and
// splitting and re-joining a line must give it back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/codepage.h"
#include "platform/textfile.h"
#include "runner/kurnex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string text = kurno::textfile::Decode(bytes);
  if (kurno::codepage::SanitizeUtf8(text) != text) std::abort();
  for (const std::string& line : kurno::textfile::SplitLines(text)) {
    if (line.find_first_of("\r\n") != std::string::npos) std::abort();
    auto fields = kurno::SeparaCampos(line);
    std::string joined;
    for (size_t i = 0; i < fields.size(); ++i) joined += (i ? "|" : "") + fields[i];
    if (!line.empty() && line.back() == '|') joined += '|';
    if (joined != line) std::abort();
    if (!fields.empty()) {
      kurno::IdentificaRotina(fields[0]);
      kurno::EscolheModoDireto(fields[0]);
    }
  }
  return 0;
}
