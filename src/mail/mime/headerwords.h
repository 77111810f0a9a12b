#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "mail/charsets/charsets.h"

// Header text as RFC 2047 encoded words ("Q" encoding).
namespace kurno::mime {

// True when the text holds a byte from 0 to 31 or 127 to 255, the double
// quote, or one of ( ) , / : ; < = > ? @ [ \ ]. Blanks and underscores alone
// never need encoding.
bool NeedsHeaderEncoding(std::string_view text);

// Header lines are folded at blanks only, and RFC 5322 allows no line over
// 998 octets: a plain text with a longer run than this without a blank is
// written as encoded words, which can be cut anywhere.
inline constexpr size_t kMaxPlainRun = 900;
bool HasOverlongRun(std::string_view text);

// True when the text holds a byte from 0 to 31 or 127 to 255: what an
// unstructured header such as Content-Description may not carry raw.
bool HasControlOrHighBytes(std::string_view text);

// Every line break (CR LF, CR or LF) as one blank: a header text never ends
// its line early, neither raw nor inside an encoded word.
std::string LineBreaksToBlanks(std::string_view text);

// The charset for the encoded words of a text held in `charset`: the first
// preferred header charset that carries the whole text, else UTF-8, so that
// nothing is lost.
TMimeCharset ChooseWordCharset(std::string_view text, TMimeCharset charset);

// The text (held in `charset`, line breaks made blanks) unchanged when it
// needs no encoding and has no overlong run, else as encoded words in
// ChooseWordCharset's charset.
std::string EncodeHeaderText(std::string_view text, TMimeCharset charset);

// The text converted from `from` into `wordCharset` and written as encoded
// words. A word is closed at the first blank once it passes 32 characters,
// and before a character that would make it longer than 75 (RFC 2047), so
// that header lines can always be folded within 998 octets. Words are cut
// between characters; for multi-byte and stateful charsets each word is
// converted on its own and decodes without its neighbours.
std::string EncodeHeaderWords(std::string_view text, TMimeCharset from, TMimeCharset wordCharset);

// An address text for a header: with a display name, the name in double
// quotes (encoded when it needs it) and the address in angle brackets; else
// the bare address.
std::string EncodeHeaderAddress(std::string_view address, TMimeCharset charset);

}  // namespace kurno::mime
