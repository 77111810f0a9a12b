// Header words: whatever the text and charsets, the result is printable
// ASCII made of well-formed encoded words that decode back to the text as
// converted into the word charset.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "mail/charsets/charsets.h"
#include "mail/mime/headerwords.h"

namespace {

using kurno::mime::TMimeCharset;

constexpr TMimeCharset kCharsets[] = {
    TMimeCharset::ISO_8859_1, TMimeCharset::CP1252,   TMimeCharset::UTF_8,
    TMimeCharset::ISO_8859_5, TMimeCharset::KOI8_R,   TMimeCharset::UTF_7,
    TMimeCharset::UCS_2,      TMimeCharset::UCS_2LE,  TMimeCharset::CP895,
    TMimeCharset::ISO_8859_7, TMimeCharset::UTF_7mod, TMimeCharset::EUC_KR,
};

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes blank-separated "Q" words of one charset back into bytes.
std::string DecodeWords(const std::string& words, const std::string& open) {
  std::string out;
  size_t pos = 0;
  while (pos < words.size()) {
    size_t end = words.find(' ', pos);
    if (end == std::string::npos) end = words.size();
    const std::string word = words.substr(pos, end - pos);
    if (word.size() < open.size() + 2 || word.compare(0, open.size(), open) != 0 ||
        word.compare(word.size() - 2, 2, "?=") != 0) {
      std::abort();
    }
    const std::string body = word.substr(open.size(), word.size() - open.size() - 2);
    for (size_t i = 0; i < body.size(); ++i) {
      if (body[i] == '_') {
        out.push_back(' ');
      } else if (body[i] == '=') {
        if (i + 2 >= body.size()) std::abort();
        const int hi = Hex(body[i + 1]);
        const int lo = Hex(body[i + 2]);
        if (hi < 0 || lo < 0) std::abort();
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
      } else {
        out.push_back(body[i]);
      }
    }
    pos = end + 1;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const TMimeCharset from = kCharsets[data[0] % std::size(kCharsets)];
  const TMimeCharset word = kCharsets[data[1] % std::size(kCharsets)];
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

  const std::string encoded = kurno::mime::EncodeHeaderWords(text, from, word);
  for (unsigned char c : encoded) {
    if (c < 32 || c > 126) std::abort();
  }
  const std::string converted = kurno::mime::ConvertText(text, from, word);
  const std::string open = "=?" + kurno::mime::CharsetName(word) + "?Q?";
  if (DecodeWords(encoded, open) != converted) std::abort();

  const std::string header = kurno::mime::EncodeHeaderText(text, from);
  if (!kurno::mime::NeedsHeaderEncoding(text) && header != text) std::abort();
  for (unsigned char c : kurno::mime::EncodeHeaderAddress(text, from)) {
    if (c == '\r' || c == '\n') {
      // Only a name or address that held a line break itself may pass one on.
      if (text.find_first_of("\r\n") == std::string::npos) std::abort();
    }
  }
  return 0;
}
