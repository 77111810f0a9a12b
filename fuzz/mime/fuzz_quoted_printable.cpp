// Quoted-printable bodies: whatever the content and line limit, every output
// line is printable ASCII within the limit plus its soft break and does not
// end in a blank, and decoding the lines gives the content back (text: its
// lines; binary: its bytes).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "mail/mime/bodyencoders.h"
#include "mail/mime/codecs.h"

namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The lines of a text as the encoder cuts it: at CR LF, CR or LF.
std::vector<std::string> TextLines(const std::string& s) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < s.size()) {
    size_t end = pos;
    while (end < s.size() && s[end] != '\r' && s[end] != '\n') ++end;
    lines.push_back(s.substr(pos, end - pos));
    if (end < s.size() && s[end] == '\r' && end + 1 < s.size() && s[end + 1] == '\n') ++end;
    pos = end + 1;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool binary = (data[0] & 0x80) != 0;
  // Below three characters an escape triplet cannot stay whole; those limits
  // are run for safety only.
  const size_t limit = data[0] & 0x7F;
  const std::string content(reinterpret_cast<const char*>(data + 1), size - 1);

  const auto block = kurno::mime::EncodeQuotedPrintableLines(content, binary, limit);
  if (kurno::mime::QuotedPrintableEncode(content).size() < content.size()) std::abort();
  if (limit < 3) return 0;

  std::vector<std::string> decoded(1);
  bool soft = false;
  for (size_t i = 0; i < block.Count(); ++i) {
    std::string_view line = block.Line(i);
    if (line.size() > limit + 1) std::abort();
    for (unsigned char c : line) {
      if (c < 32 || c > 126) std::abort();
    }
    // Triplets are never split and end in a hexadecimal digit, so a final
    // "=" is always a soft break.
    // RFC 2045 rule 3: no line ends in a blank, which transports may strip.
    if (!line.empty() && line.back() == ' ') std::abort();
    soft = !line.empty() && line.back() == '=';
    if (soft) line.remove_suffix(1);
    for (size_t k = 0; k < line.size(); ++k) {
      if (line[k] == '=') {
        if (k + 2 >= line.size()) std::abort();
        const int hi = Hex(line[k + 1]);
        const int lo = Hex(line[k + 2]);
        if (hi < 0 || lo < 0) std::abort();
        decoded.back().push_back(static_cast<char>(hi * 16 + lo));
        k += 2;
      } else {
        decoded.back().push_back(line[k]);
      }
    }
    if (!soft) decoded.emplace_back();
  }
  if (binary) {
    if (!soft || decoded.size() != 1 || decoded[0] != content) std::abort();
  } else {
    decoded.pop_back();  // after the last hard break
    if (decoded != TextLines(content)) std::abort();
  }
  return 0;
}
