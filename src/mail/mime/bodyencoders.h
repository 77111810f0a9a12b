#pragma once
#include <cstddef>
#include <string_view>

#include "mail/mime/mimelines.h"

// The body line encoders behind TMimePart::EncodePart. Each builds one block
// of lines in a single pass over the content, with its storage reserved up
// front.
namespace kurno::mime {

// Base64 in pieces of 54 bytes, one 72-character line each (the last line
// shorter and padded with "=").
TLineBlock EncodeBase64Lines(std::string_view data);

// Text cut into lines at CR LF, CR or LF; a final line break adds no empty
// line. Used unchanged for 7bit and 8bit text.
TLineBlock SplitTextLines(std::string_view data);

// Quoted-printable lines no longer than `maxLineLength` plus a soft break.
// A text is first cut into its lines (as SplitTextLines); a binary content
// is one line whose CR and LF bytes are escaped, and its last output line
// ends in "=" so that no line break is added to the data.
//
// Each encoded line is cut at the last "=" or blank within the limit, so an
// escape triplet is never split and a blank at a cut moves to the next line.
// An empty text line stays an empty line.
TLineBlock EncodeQuotedPrintableLines(std::string_view data, bool binary, size_t maxLineLength);

}  // namespace kurno::mime
