// Header words: whatever the text and charsets, the result is printable
// ASCII made of well-formed encoded words of at most 75 characters that
// decode back to the text as converted into the word charset (each word on
// its own for multi-byte and stateful charsets). A message composed with the
// text as subject, organization, display name and file name has no line over
// 998 octets and no line break inside a line.
//
// The first byte picks the charsets; with its high bit set the rest of the
// input picks pieces of text (accents, emoji, CJK, Cyrillic, quotes, blanks,
// line breaks) instead of being taken as bytes, so that the multi-byte paths
// are reached at once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "mail/charsets/charsets.h"
#include "mail/mime/headerwords.h"
#include "mail/mime/mimemessage.h"

namespace {

using kurno::mime::TMimeCharset;

constexpr TMimeCharset kCharsets[] = {
    TMimeCharset::ISO_8859_1,  TMimeCharset::CP1252,   TMimeCharset::UTF_8,
    TMimeCharset::ISO_8859_5,  TMimeCharset::KOI8_R,   TMimeCharset::UTF_7,
    TMimeCharset::UCS_2,       TMimeCharset::UCS_2LE,  TMimeCharset::CP895,
    TMimeCharset::ISO_8859_7,  TMimeCharset::UTF_7mod, TMimeCharset::EUC_KR,
    TMimeCharset::ISO_2022_JP, TMimeCharset::GB2312,   TMimeCharset::EUC_TW,
    TMimeCharset::SHIFT_JIS,
};

constexpr std::string_view kPieces[] = {
    "a",  "Z",  " ",  "  ", "ç",  "ã",  "é",  "€",  "“",  "”",  "–", "…",  "😀",  "🎉",
    "日", "本", "語", "の", "件", "名", "中", "文", "한", "국", "П", "р",  "и",  "\"",
    "\\", "<",  ">",  "(",  ")",  ",",  ";",  ":",  "=",  "?",  "_", "\r", "\n", "\r\n",
};

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes one "Q" word of the given opening into bytes.
std::string DecodeWord(const std::string& word, const std::string& open) {
  if (word.size() > 75 || word.size() < open.size() + 2 ||
      word.compare(0, open.size(), open) != 0 || word.compare(word.size() - 2, 2, "?=") != 0) {
    std::abort();
  }
  const std::string body = word.substr(open.size(), word.size() - open.size() - 2);
  std::string out;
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
  return out;
}

// Calls `each` with the decoded bytes of every blank-separated word.
template <class Each>
void ForEachWord(const std::string& words, const std::string& open, Each&& each) {
  size_t pos = 0;
  while (pos < words.size()) {
    size_t end = words.find(' ', pos);
    if (end == std::string::npos) end = words.size();
    each(DecodeWord(words.substr(pos, end - pos), open));
    pos = end + 1;
  }
}

void CheckWords(const std::string& text, TMimeCharset from, TMimeCharset word) {
  using namespace kurno::mime;
  const std::string encoded = EncodeHeaderWords(text, from, word);
  for (unsigned char c : encoded) {
    if (c < 32 || c > 126) std::abort();
  }
  const std::string flat = LineBreaksToBlanks(text);
  const std::string open = "=?" + CharsetName(word) + "?Q?";
  if (CharsetCuts(word) != TCharsetCuts::kConvertPieces) {
    // Cut between characters of one conversion: the words join up to it.
    std::string joined;
    ForEachWord(encoded, open, [&](const std::string& bytes) { joined += bytes; });
    if (joined != ConvertText(flat, from, word)) std::abort();
    return;
  }
  // Each word converted on its own: when the word charset carries the text,
  // the words read back one by one give the text whole.
  const std::string utf8 = ConvertText(flat, from, TMimeCharset::UTF_8);
  const std::string there = ConvertText(utf8, TMimeCharset::UTF_8, word, TTransliteration::kNo);
  if (ConvertText(there, word, TMimeCharset::UTF_8, TTransliteration::kNo) != utf8) return;
  std::string joined;
  ForEachWord(encoded, open, [&](const std::string& bytes) {
    joined += ConvertText(bytes, word, TMimeCharset::UTF_8, TTransliteration::kNo);
  });
  if (joined != utf8) std::abort();
}

void CheckMessage(const std::string& text, TMimeCharset from) {
  using namespace kurno::mime;
  // A display name cannot hold what ends it; the address is the program's.
  std::string name;
  for (char c : text) {
    if (c != '<' && c != '>' && c != '"' && c != '\\') name.push_back(c);
  }
  TMimeMessage message;
  TMessageHeader& h = message.Header();
  h.CharsetCode = from;
  h.From = name + " <from@example.com>";
  h.ToList = {name + " <to@example.com>", ""};
  h.Subject = text;
  h.Organization = text;
  h.Date = {2025, 3, 7, 9, 5, 3};
  TMimePart* root = message.AddPartMultipart("mixed", nullptr);
  TMimePart* file = message.AddPart(root);
  file->SetTargetCharset(from);
  file->DecodedLines() = "x";
  file->MimeTypeFromExt(text);
  file->SetFileName(text);
  file->SetDescription("Attached file: " + text);
  file->SetEncoding("base64");
  file->EncodePart();
  file->EncodePartHeader();
  message.EncodeMessage();
  for (std::string_view line : message.Lines()) {
    if (line.size() > 998) std::abort();
    if (line.find_first_of("\r\n") != std::string_view::npos) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const TMimeCharset from = kCharsets[(data[0] & 0x7F) % std::size(kCharsets)];
  const TMimeCharset word = kCharsets[data[1] % std::size(kCharsets)];
  std::string text;
  if ((data[0] & 0x80) != 0) {
    // Pieces of UTF-8 text, held in `from` as the program would hold them.
    for (size_t i = 2; i < size; ++i) text += kPieces[data[i] % std::size(kPieces)];
    text = kurno::mime::ConvertText(text, TMimeCharset::UTF_8, from);
  } else {
    text.assign(reinterpret_cast<const char*>(data + 2), size - 2);
  }

  CheckWords(text, from, word);
  const std::string header = kurno::mime::EncodeHeaderText(text, from);
  if (!kurno::mime::NeedsHeaderEncoding(text) && !kurno::mime::HasOverlongRun(text) &&
      header != text) {
    std::abort();
  }
  CheckMessage(text, from);
  return 0;
}
