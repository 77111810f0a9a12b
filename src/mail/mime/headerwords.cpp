#include "mail/mime/headerwords.h"

#include <array>

#include "mail/mime/codecs.h"
#include "mail/mime/textutil.h"

namespace kurno::mime {
namespace {

// Words are closed at the first blank once they are longer than this.
constexpr size_t kWordCut = 32;
// RFC 2047 section 2: an encoded word is at most 75 characters long.
constexpr size_t kMaxEncodedWord = 75;

struct SpecialTable {
  std::array<bool, 256> needs{};
  constexpr SpecialTable() {
    for (int b = 0; b < 256; ++b) needs[b] = b < 32 || b >= 127;
    for (char c : std::string_view("\"(),/:;<=>?@[\\]"))
      needs[static_cast<unsigned char>(c)] = true;
  }
};
constexpr SpecialTable kSpecials;

bool IsUtf8Continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The length of the character of `text` that starts at `at`: one byte, or a
// UTF-8 lead byte with the continuation bytes that follow it.
size_t CharacterLength(std::string_view text, size_t at, bool utf8) {
  size_t end = at + 1;
  if (utf8) {
    while (end < text.size() && IsUtf8Continuation(text[end])) ++end;
  }
  return end - at;
}

// Collects escaped pieces (each one character, or one blank written as "_")
// into encoded words: a word is closed at a blank once it is longer than
// kWordCut, and before a piece that would make it longer than the RFC allows.
class WordWriter {
 public:
  explicit WordWriter(TMimeCharset charset)
      : open_("=?" + CharsetName(charset) + "?Q?"), room_(kMaxEncodedWord - open_.size() - 2) {}

  // Room for the escaped text of one word.
  size_t Room() const { return room_; }
  bool Empty() const { return word_.empty(); }
  size_t Size() const { return word_.size(); }

  void Append(std::string_view escaped, bool blank) {
    if (!word_.empty() && word_.size() + escaped.size() > room_) Close();
    word_.append(escaped);
    if (blank && word_.size() > kWordCut) Close();
  }
  // Replaces the open word (used when a piece is re-converted whole).
  void Replace(std::string escaped) { word_ = std::move(escaped); }

  void Close() {
    if (word_.empty()) return;
    if (!result_.empty()) result_.push_back(' ');
    result_.append(open_).append(word_).append("?=");
    word_.clear();
  }
  std::string Finish() {
    Close();
    return std::move(result_);
  }

 private:
  std::string open_;
  size_t room_;
  std::string word_;
  std::string result_;
};

void EscapeWordPiece(std::string& out, std::string_view piece) {
  out.clear();
  if (piece == " ") {
    out.push_back('_');
    return;
  }
  QuotedPrintableAppend(out, piece, true);
  // A blank inside a converted piece (a stateful set) is still written "_".
  for (char& c : out) {
    if (c == ' ') c = '_';
  }
}

// Sets with one byte per character, and UTF-8: the text is converted once and
// cut between characters.
std::string WordsByCharacter(std::string_view converted, TMimeCharset wordCharset) {
  const bool utf8 = CharsetCuts(wordCharset) == TCharsetCuts::kUtf8Lead;
  WordWriter words(wordCharset);
  std::string escaped;
  for (size_t at = 0; at < converted.size();) {
    const size_t n = CharacterLength(converted, at, utf8);
    const std::string_view piece = converted.substr(at, n);
    EscapeWordPiece(escaped, piece);
    words.Append(escaped, piece == " ");
    at += n;
  }
  return words.Finish();
}

// Multi-byte and stateful sets: a word is the conversion of a run of whole
// source characters, so that each word decodes on its own (ISO-2022-JP
// returns to ASCII at the end of every word). The run grows one character at
// a time while its conversion still fits.
std::string WordsByConvertedRun(std::string_view utf8, TMimeCharset wordCharset) {
  WordWriter words(wordCharset);
  std::string escaped;
  size_t runStart = 0;
  for (size_t at = 0; at < utf8.size();) {
    const size_t n = CharacterLength(utf8, at, true);
    const bool blank = utf8.substr(at, n) == " ";
    EscapeWordPiece(escaped, ConvertText(utf8.substr(runStart, at + n - runStart),
                                         TMimeCharset::UTF_8, wordCharset));
    if (!words.Empty() && escaped.size() > words.Room()) {
      // The character does not fit: the word ends before it.
      words.Close();
      runStart = at;
      EscapeWordPiece(escaped, ConvertText(utf8.substr(at, n), TMimeCharset::UTF_8, wordCharset));
    }
    words.Replace(escaped);
    at += n;
    if (blank && words.Size() > kWordCut) {
      words.Close();
      runStart = at;
    }
  }
  return words.Finish();
}

}  // namespace

bool NeedsHeaderEncoding(std::string_view text) {
  for (unsigned char c : text) {
    if (kSpecials.needs[c]) return true;
  }
  return false;
}

bool HasOverlongRun(std::string_view text) {
  size_t run = 0;
  for (char c : text) {
    run = c == ' ' ? 0 : run + 1;
    if (run > kMaxPlainRun) return true;
  }
  return false;
}

bool HasControlOrHighBytes(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 32 || c >= 127) return true;
  }
  return false;
}

std::string LineBreaksToBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      // CR LF is one line break, so one blank.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out.push_back(' ');
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

TMimeCharset ChooseWordCharset(std::string_view text, TMimeCharset charset) {
  if (std::optional<TMimeCharset> carrying =
          ChooseCarryingCharset(text, charset, PreferredHeaderCharsets())) {
    return *carrying;
  }
  return TMimeCharset::UTF_8;
}

std::string EncodeHeaderText(std::string_view text, TMimeCharset charset) {
  const std::string flat = LineBreaksToBlanks(text);
  if (!NeedsHeaderEncoding(flat) && !HasOverlongRun(flat)) return flat;
  return EncodeHeaderWords(flat, charset, ChooseWordCharset(flat, charset));
}

std::string EncodeHeaderWords(std::string_view text, TMimeCharset from, TMimeCharset wordCharset) {
  // A line break inside an encoded word would reach the reader as one.
  const std::string flat = LineBreaksToBlanks(text);
  if (CharsetCuts(wordCharset) != TCharsetCuts::kConvertPieces) {
    return WordsByCharacter(ConvertText(flat, from, wordCharset), wordCharset);
  }
  if (from == TMimeCharset::UTF_8) return WordsByConvertedRun(flat, wordCharset);
  return WordsByConvertedRun(ConvertText(flat, from, TMimeCharset::UTF_8), wordCharset);
}

std::string EncodeHeaderAddress(std::string_view address, TMimeCharset charset) {
  const std::string name = ExtractEmailName(address);
  const std::string mail = LineBreaksToBlanks(ExtractEmailAddress(address));
  if (name.empty()) return mail;
  std::string result = "\"";
  result.append(EncodeHeaderText(name, charset)).append("\" <").append(mail).append(">");
  return result;
}

}  // namespace kurno::mime
