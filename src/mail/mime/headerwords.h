#pragma once
#include <string>
#include <string_view>

#include "mail/charsets/charsets.h"

// Header text as RFC 2047 encoded words ("Q" encoding).
namespace kurno::mime {

// True when the text holds a byte from 0 to 31 or 127 to 255, the double
// quote, or one of ( ) , / : ; < = > ? @ [ \ ]. Blanks and underscores alone
// never need encoding.
bool NeedsHeaderEncoding(std::string_view text);

// The text (held in `charset`) unchanged when it needs no encoding, else as
// encoded words in the first preferred header charset that carries it.
std::string EncodeHeaderText(std::string_view text, TMimeCharset charset);

// The text converted from `from` into `wordCharset` and written as encoded
// words, cut only at blanks once a word passes 32 characters.
std::string EncodeHeaderWords(std::string_view text, TMimeCharset from, TMimeCharset wordCharset);

// An address text for a header: with a display name, the name in double
// quotes (encoded when it needs it) and the address in angle brackets; else
// the bare address.
std::string EncodeHeaderAddress(std::string_view address, TMimeCharset charset);

}  // namespace kurno::mime
