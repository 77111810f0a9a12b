#include "mail/mime/headerwords.h"

#include <array>

#include "mail/mime/codecs.h"
#include "mail/mime/textutil.h"

namespace kurno::mime {
namespace {

// Words are closed at the first blank once they are longer than this.
constexpr size_t kWordCut = 32;

struct SpecialTable {
  std::array<bool, 256> needs{};
  constexpr SpecialTable() {
    for (int b = 0; b < 256; ++b) needs[b] = b < 32 || b >= 127;
    for (char c : std::string_view("\"(),/:;<=>?@[\\]"))
      needs[static_cast<unsigned char>(c)] = true;
  }
};
constexpr SpecialTable kSpecials;

}  // namespace

bool NeedsHeaderEncoding(std::string_view text) {
  for (unsigned char c : text) {
    if (kSpecials.needs[c]) return true;
  }
  return false;
}

std::string EncodeHeaderText(std::string_view text, TMimeCharset charset) {
  if (!NeedsHeaderEncoding(text)) return std::string(text);
  const TMimeCharset word = ChooseCharset(text, charset, PreferredHeaderCharsets());
  return EncodeHeaderWords(text, charset, word);
}

std::string EncodeHeaderWords(std::string_view text, TMimeCharset from, TMimeCharset wordCharset) {
  const std::string escaped = QuotedPrintableEncodeStrict(ConvertText(text, from, wordCharset));
  const std::string open = "=?" + CharsetName(wordCharset) + "?Q?";
  std::string result;
  std::string word;
  auto close = [&] {
    if (!result.empty()) result.push_back(' ');
    result.append(open).append(word).append("?=");
    word.clear();
  };
  for (char c : escaped) {
    if (c == ' ') {
      word.push_back('_');
      if (word.size() > kWordCut) close();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) close();
  return result;
}

std::string EncodeHeaderAddress(std::string_view address, TMimeCharset charset) {
  const std::string name = ExtractEmailName(address);
  const std::string mail = ExtractEmailAddress(address);
  if (name.empty()) return mail;
  std::string result = "\"";
  result.append(EncodeHeaderText(name, charset)).append("\" <").append(mail).append(">");
  return result;
}

}  // namespace kurno::mime
