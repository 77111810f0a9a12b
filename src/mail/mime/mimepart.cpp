#include "mail/mime/mimepart.h"

#include <chrono>
#include <cstdio>
#include <random>

#include "mail/mime/bodyencoders.h"
#include "mail/mime/headerwords.h"
#include "mail/mime/textutil.h"
#include "platform/ascii.h"

namespace kurno::mime {
namespace {

struct PrefixRow {
  std::string_view prefix;  // upper case
  int code;
};

// Codes derived from the upper-cased text by prefix; the first row wins and
// anything else takes the fallback.
constexpr PrefixRow kPrimaryRows[] = {
    {"TEXT", static_cast<int>(TMimePrimary::MP_TEXT)},
    {"MULTIPART", static_cast<int>(TMimePrimary::MP_MULTIPART)},
    {"MESSAGE", static_cast<int>(TMimePrimary::MP_MESSAGE)},
};
constexpr PrefixRow kEncodingRows[] = {
    {"8BIT", static_cast<int>(TMimeEncoding::ME_8BIT)},
    {"QUOTED-PRINTABLE", static_cast<int>(TMimeEncoding::ME_QUOTED_PRINTABLE)},
    {"BASE64", static_cast<int>(TMimeEncoding::ME_BASE64)},
    {"X-UU", static_cast<int>(TMimeEncoding::ME_UU)},
    {"X-XX", static_cast<int>(TMimeEncoding::ME_XX)},
};

template <size_t N>
int CodeByPrefix(std::string_view value, const PrefixRow (&rows)[N], int fallback) {
  const std::string upper = ascii::Upper(value);
  for (const auto& row : rows) {
    if (upper.starts_with(row.prefix)) return row.code;
  }
  return fallback;
}

// Subtype used when none is set, by class.
constexpr std::string_view kDefaultSecondary[] = {"plain", "mixed", "rfc822", "octet-stream"};
// Content-Transfer-Encoding values written, by encoding code (UU and XX are
// turned into Base64 before anything is written).
constexpr std::string_view kTransferEncodingNames[] = {"7bit",   "8bit",   "Quoted-printable",
                                                       "Base64", "Base64", "Base64"};
constexpr std::string_view kEncodingTexts[] = {"7bit",   "8bit", "quoted-printable",
                                               "base64", "x-uu", "x-xx"};

// RFC 5322 section 2.1.1: no line longer than 998 octets without its CR LF.
constexpr size_t kMaxLineOctets = 998;

bool HasLineLongerThan(std::string_view s, size_t limit) {
  size_t run = 0;
  for (char c : s) {
    run = (c == '\r' || c == '\n') ? 0 : run + 1;
    if (run > limit) return true;
  }
  return false;
}

size_t Limit(int maxLineLength) {
  return maxLineLength > 0 ? static_cast<size_t>(maxLineLength) : 0;
}

}  // namespace

std::string_view EncodingText(TMimeEncoding code) {
  return kEncodingTexts[static_cast<int>(code)];
}

TMimePart::TMimePart()
    : FDefaultCharset(CharsetName(SystemCharset())), FTargetCharset(kProgramCharset) {}

TMimePart::~TMimePart() = default;

void TMimePart::Clear() {
  FPrimary.clear();
  FPrimaryCode = TMimePrimary::MP_TEXT;
  FSecondary.clear();
  FEncoding.clear();
  FEncodingCode = TMimeEncoding::ME_7BIT;
  FCharset.clear();
  FCharsetCode = TMimeCharset::ISO_8859_1;
  FTargetCharset = kProgramCharset;
  FDescription.clear();
  FDisposition.clear();
  FContentID.clear();
  FBoundary.clear();
  FFileName.clear();
  FPartBody.Clear();
  FHeaders.Clear();
  FPrePart.Clear();
  FPostPart.Clear();
  FDecodedLines.clear();
  FDecodedLines.shrink_to_fit();
  FSubParts.clear();
  FConvertCharset = true;
}

TMimePart* TMimePart::AddSubPart() {
  auto part = std::make_unique<TMimePart>();
  part->FDefaultCharset = FDefaultCharset;
  part->FSubLevel = FSubLevel + 1;
  part->FMaxSubLevel = FMaxSubLevel;
  FSubParts.push_back(std::move(part));
  return FSubParts.back().get();
}

TMimePart* TMimePart::GetSubPart(int index) const {
  if (index < 0 || index >= GetSubPartCount()) return nullptr;
  return FSubParts[static_cast<size_t>(index)].get();
}

void TMimePart::DeleteSubPart(int index) {
  if (index < 0 || index >= GetSubPartCount()) return;
  FSubParts.erase(FSubParts.begin() + index);
}

void TMimePart::SetPrimary(std::string_view value) {
  FPrimary = value;
  FPrimaryCode = static_cast<TMimePrimary>(
      CodeByPrefix(value, kPrimaryRows, static_cast<int>(TMimePrimary::MP_BINARY)));
}

void TMimePart::SetEncoding(std::string_view value) {
  FEncoding = value;
  FEncodingCode = static_cast<TMimeEncoding>(
      CodeByPrefix(value, kEncodingRows, static_cast<int>(TMimeEncoding::ME_7BIT)));
}

void TMimePart::SetCharset(std::string_view name) {
  if (name.empty()) return;
  FCharset = name;
  FCharsetCode = CharsetFromName(name);
}

void TMimePart::MimeTypeFromExt(std::string_view fileName) {
  SetPrimary("");
  FSecondary.clear();
  const TMimeType type = MimeTypeFromFileName(fileName);
  SetPrimary(type.primary);
  FSecondary = type.secondary;
}

void TMimePart::EncodePart() {
  if (FEncodingCode == TMimeEncoding::ME_UU || FEncodingCode == TMimeEncoding::ME_XX) {
    SetEncoding("base64");
  }
  FPartBody.Clear();
  if (FPrimaryCode == TMimePrimary::MP_MULTIPART || FPrimaryCode == TMimePrimary::MP_MESSAGE) {
    FPartBody.AddBlock(SplitTextLines(FDecodedLines));
    return;
  }
  const bool text = FPrimaryCode == TMimePrimary::MP_TEXT;
  // Binary content is encoded straight from the stored bytes, never copied.
  std::string converted;
  std::string_view s = FDecodedLines;
  if (FConvertCharset && text && FEncodingCode != TMimeEncoding::ME_7BIT) {
    const std::string mark = ByteOrderMark(FCharsetCode);
    // Converting into the same charset gives the bytes back as they are, so
    // that case is spared a copy of the whole content.
    if (FTargetCharset != FCharsetCode) {
      converted = ConvertText(FDecodedLines, FTargetCharset, FCharsetCode);
      if (!mark.empty()) converted.insert(0, mark);
      s = converted;
    } else if (!mark.empty()) {
      converted.reserve(mark.size() + FDecodedLines.size());
      converted.append(mark).append(FDecodedLines);
      s = converted;
    }
  }
  // RFC 5322 allows no line over 998 octets (servers answer "500 Line too
  // long"); 7bit and 8bit content with such a line goes quoted-printable.
  if ((FEncodingCode == TMimeEncoding::ME_7BIT || FEncodingCode == TMimeEncoding::ME_8BIT) &&
      HasLineLongerThan(s, kMaxLineOctets)) {
    SetEncoding(EncodingText(TMimeEncoding::ME_QUOTED_PRINTABLE));
  }
  switch (FEncodingCode) {
    case TMimeEncoding::ME_BASE64:
      FPartBody.AddBlock(EncodeBase64Lines(s));
      break;
    case TMimeEncoding::ME_QUOTED_PRINTABLE:
      FPartBody.AddBlock(EncodeQuotedPrintableLines(s, !text, Limit(FMaxLineLength)));
      break;
    default:
      if (text) {
        FPartBody.AddBlock(SplitTextLines(s));
      } else {
        FPartBody.Add(s);
      }
      break;
  }
}

void TMimePart::EncodePartHeader() {
  FHeaders.Clear();
  if (FSecondary.empty()) FSecondary = kDefaultSecondary[static_cast<int>(FPrimaryCode)];
  const std::string typeText = FPrimary + "/" + FSecondary;
  std::string quotedName;
  if (!FFileName.empty()) quotedName = QuoteText(EncodeHeaderText(FFileName, FTargetCharset), '"');

  std::string contentType = "Content-type: " + typeText;
  switch (FPrimaryCode) {
    case TMimePrimary::MP_TEXT:
      contentType += "; charset=" + CharsetName(FCharsetCode);
      break;
    case TMimePrimary::MP_MULTIPART:
      contentType += "; boundary=" + QuoteText(FBoundary, '"');
      break;
    default:
      break;
  }
  if (!quotedName.empty()) contentType += "; name=" + quotedName;
  FHeaders.Add(contentType);
  if (FPrimaryCode == TMimePrimary::MP_TEXT || FPrimaryCode == TMimePrimary::MP_BINARY) {
    FHeaders.Add("Content-Transfer-Encoding: " +
                 std::string(kTransferEncodingNames[static_cast<int>(FEncodingCode)]));
  }
  if (!FContentID.empty()) FHeaders.Add("Content-ID: " + FContentID);
  if (!FDisposition.empty()) {
    std::string disposition = "Content-Disposition: ";
    disposition += ascii::Lower(FDisposition);
    if (!quotedName.empty()) disposition += "; FileName=" + quotedName;
    FHeaders.Add(disposition);
  }
  if (!FDescription.empty()) {
    // An unstructured header: raw 8-bit bytes (an accented file name), line
    // breaks or a run too long to fold may not stand in it, everything else
    // may.
    const std::string description = LineBreaksToBlanks(FDescription);
    FHeaders.Add("Content-Description: " +
                 (HasControlOrHighBytes(description) || HasOverlongRun(description)
                      ? EncodeHeaderWords(description, FTargetCharset,
                                          ChooseWordCharset(description, FTargetCharset))
                      : description));
  }
}

void FoldHeaderLine(TMimeLines& out, std::string_view line, int maxLineLength) {
  // A CR or LF inside a header value would end the header early and let the
  // rest pass for further headers or the body; it is written as a blank.
  std::string clean;
  if (line.find_first_of("\r\n") != std::string_view::npos) {
    clean = line;
    for (char& c : clean) {
      if (c == '\r' || c == '\n') c = ' ';
    }
    line = clean;
  }
  const size_t limit = Limit(maxLineLength);
  std::string_view s = line;
  while (!s.empty()) {
    if (maxLineLength > 0 && s.size() < limit) {
      out.Add(s);
      return;
    }
    const size_t d1 = FindLastBefore("; ", s, limit);
    const size_t d2 = FindLastBefore(" ", s, limit);
    const size_t d3 = FindLastBefore(", ", s, limit);
    size_t x;
    if (d1 <= 1 && d2 <= 1 && d3 <= 1) {
      // No cut within the limit: the text up to the next blank after the
      // first character goes on one line, however long.
      const size_t blank = s.find(' ', 1);
      x = blank == std::string_view::npos ? s.size() : blank;
    } else if (d1 > 0) {
      x = d1;
    } else if (d3 > 0) {
      x = d3;
    } else {
      x = d2 - 1;
    }
    out.Add(s.substr(0, x));
    s.remove_prefix(x);
  }
}

void TMimePart::ComposeParts() {
  FLines.Clear();
  for (std::string_view header : FHeaders) FoldHeaderLine(FLines, header, FMaxLineLength);
  FLines.Add("");
  if (FPrimaryCode == TMimePrimary::MP_MULTIPART) {
    FLines.AddLines(FPrePart);
    for (const auto& sub : FSubParts) {
      FLines.Add("--" + FBoundary);
      sub->ComposeParts();
      FLines.AddLines(sub->FLines);
    }
    FLines.Add("--" + FBoundary + "--");
    FLines.AddLines(FPostPart);
  }
  if (FPrimaryCode == TMimePrimary::MP_MESSAGE) {
    if (!FSubParts.empty()) {
      FSubParts.front()->ComposeParts();
      FLines.AddLines(FSubParts.front()->FLines);
    }
  } else {
    FLines.AddLines(FPartBody);
  }
}

std::string NewBoundary(IClock& clock) {
  const uint32_t start = clock.TickCount();
  uint32_t t = start;
  while (t == start) {
    clock.Sleep(1);
    t = clock.TickCount();
  }
  std::mt19937 random(
      static_cast<uint32_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
  std::uniform_int_distribution<uint32_t> draw(0, 2147483646);
  char text[48];
  std::snprintf(text, sizeof text, "%08X_%08X_KurnoMail_boundary", t, draw(random));
  return text;
}

}  // namespace kurno::mime
