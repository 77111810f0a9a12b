#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mail/charsets/charsets.h"
#include "mail/mime/mimelines.h"
#include "mail/mime/mimetypes.h"
#include "platform/clock.h"

// One node of a MIME message tree (RFC 2045, RFC 2046): a leaf holding
// content, or a multipart/message node holding ordered sub-parts.
namespace kurno::mime {

enum class TMimePrimary : std::uint8_t {
  MP_TEXT = 0,
  MP_MULTIPART = 1,
  MP_MESSAGE = 2,
  MP_BINARY = 3
};

enum class TMimeEncoding : std::uint8_t {
  ME_7BIT = 0,
  ME_8BIT = 1,
  ME_QUOTED_PRINTABLE = 2,
  ME_BASE64 = 3,
  ME_UU = 4,
  ME_XX = 5,
};

// The text written for an encoding code ("7bit", "quoted-printable", ...);
// setting it with TMimePart::SetEncoding gives the code back.
std::string_view EncodingText(TMimeEncoding code);

class TMimePart {
 public:
  TMimePart();
  ~TMimePart();
  TMimePart(const TMimePart&) = delete;
  TMimePart& operator=(const TMimePart&) = delete;

  // Back to the empty state; keeps Lines, MaxLineLength, SubLevel,
  // MaxSubLevel and DefaultCharset. Destroys the sub-parts.
  void Clear();

  // Sub-parts, owned by this part. A new one is appended last and inherits
  // DefaultCharset, SubLevel + 1 and MaxSubLevel.
  TMimePart* AddSubPart();
  int GetSubPartCount() const { return static_cast<int>(FSubParts.size()); }
  // No part (nullptr) for an index outside 0 .. count - 1.
  TMimePart* GetSubPart(int index) const;
  // Destroys the sub-part; nothing for an index outside 0 .. count - 1.
  void DeleteSubPart(int index);
  void ClearSubParts() { FSubParts.clear(); }
  bool CanSubPart() const { return FMaxSubLevel == -1 || FSubLevel < FMaxSubLevel; }

  // Primary type as written; derives PrimaryCode from its prefix.
  const std::string& Primary() const { return FPrimary; }
  void SetPrimary(std::string_view value);
  TMimePrimary PrimaryCode() const { return FPrimaryCode; }
  const std::string& Secondary() const { return FSecondary; }
  void SetSecondary(std::string_view value) { FSecondary = value; }
  // Transfer encoding as written; derives EncodingCode from its prefix.
  const std::string& Encoding() const { return FEncoding; }
  void SetEncoding(std::string_view value);
  TMimeEncoding EncodingCode() const { return FEncodingCode; }
  const std::string& DefaultCharset() const { return FDefaultCharset; }
  void SetDefaultCharset(std::string_view value) { FDefaultCharset = value; }
  // A non-empty name sets Charset and CharsetCode; an empty one changes nothing.
  const std::string& Charset() const { return FCharset; }
  void SetCharset(std::string_view name);
  TMimeCharset CharsetCode() const { return FCharsetCode; }
  void SetCharsetCode(TMimeCharset value) { FCharsetCode = value; }
  TMimeCharset TargetCharset() const { return FTargetCharset; }
  void SetTargetCharset(TMimeCharset value) { FTargetCharset = value; }
  const std::string& Description() const { return FDescription; }
  void SetDescription(std::string_view value) { FDescription = value; }
  const std::string& Disposition() const { return FDisposition; }
  void SetDisposition(std::string_view value) { FDisposition = value; }
  const std::string& ContentID() const { return FContentID; }
  void SetContentID(std::string_view value) { FContentID = value; }
  const std::string& Boundary() const { return FBoundary; }
  void SetBoundary(std::string_view value) { FBoundary = value; }
  const std::string& FileName() const { return FFileName; }
  void SetFileName(std::string_view value) { FFileName = value; }
  int MaxLineLength() const { return FMaxLineLength; }
  void SetMaxLineLength(int value) { FMaxLineLength = value; }
  int SubLevel() const { return FSubLevel; }
  void SetSubLevel(int value) { FSubLevel = value; }
  int MaxSubLevel() const { return FMaxSubLevel; }
  void SetMaxSubLevel(int value) { FMaxSubLevel = value; }
  bool ConvertCharset() const { return FConvertCharset; }
  void SetConvertCharset(bool value) { FConvertCharset = value; }

  // The composed part (headers, blank line, body), written by ComposeParts.
  TMimeLines& Lines() { return FLines; }
  const TMimeLines& Lines() const { return FLines; }
  // The encoded body, written by EncodePart.
  TMimeLines& PartBody() { return FPartBody; }
  const TMimeLines& PartBody() const { return FPartBody; }
  // The part's header lines, written by EncodePartHeader.
  TMimeLines& Headers() { return FHeaders; }
  const TMimeLines& Headers() const { return FHeaders; }
  TMimeLines& PrePart() { return FPrePart; }
  TMimeLines& PostPart() { return FPostPart; }
  // The raw content bytes.
  std::string& DecodedLines() { return FDecodedLines; }
  const std::string& DecodedLines() const { return FDecodedLines; }

  // Sets Primary and Secondary from the file name's extension.
  void MimeTypeFromExt(std::string_view fileName);
  // Encodes DecodedLines into PartBody by EncodingCode.
  void EncodePart();
  // Rebuilds Headers: Content-type, Content-Transfer-Encoding, Content-ID,
  // Content-Disposition, Content-Description.
  void EncodePartHeader();
  // Writes Lines: the folded headers, a blank line and the body; a multipart
  // composes its sub-parts between its boundaries.
  void ComposeParts();

 private:
  std::string FPrimary;
  TMimePrimary FPrimaryCode = TMimePrimary::MP_TEXT;
  std::string FSecondary;
  std::string FEncoding;
  TMimeEncoding FEncodingCode = TMimeEncoding::ME_7BIT;
  std::string FDefaultCharset;
  std::string FCharset;
  TMimeCharset FCharsetCode = TMimeCharset::ISO_8859_1;
  TMimeCharset FTargetCharset;
  std::string FDescription;
  std::string FDisposition;
  std::string FContentID;
  std::string FBoundary;
  std::string FFileName;
  TMimeLines FLines;
  TMimeLines FPartBody;
  TMimeLines FHeaders;
  TMimeLines FPrePart;
  TMimeLines FPostPart;
  std::string FDecodedLines;
  std::vector<std::unique_ptr<TMimePart>> FSubParts;
  int FMaxLineLength = 78;
  int FSubLevel = 0;
  int FMaxSubLevel = -1;
  bool FConvertCharset = true;
};

// A fresh multipart boundary: the tick count after it next changes and a
// random number, each as 8 upper-case hexadecimal digits, then
// "_KurnoMail_boundary". Two boundaries made one after the other differ in
// their first field.
std::string NewBoundary(IClock& clock = RealClock());

// Folds one header line into lines shorter than `maxLineLength` where it can:
// after "; " or ", " or before a blank, so every continuation line begins with
// a blank. Exposed for tests.
void FoldHeaderLine(TMimeLines& out, std::string_view line, int maxLineLength);

}  // namespace kurno::mime
