/*
 * Builds a MIME message from a header record and a tree of TMimePart objects. Each Add* method
 * takes or resets a part (the root when no parent is given) and fills its decoded content and
 * content fields. It then encodes the part's body and its header lines at once, so a part is
 * finished when it is added. EncodeMessage runs last: it renders the header record, appends the
 * root part's content headers, makes those the root's header lines, composes the tree and keeps
 * the result in FLines.
 */
#include "mail/mime/mimemessage.h"

#include <iterator>
#include <optional>

#include "mail/mime/headerwords.h"
#include "mail/mime/textutil.h"
#include "platform/ascii.h"
#include "platform/codepage.h"
#include "platform/textfile.h"

namespace kurno::mime {
namespace {

// Written when the header record names no mailer of its own.
constexpr std::string_view kDefaultMailer = "X-mailer: KurnoMail MIME composer";

// The root part's content headers kept in the message header, in this order.
constexpr std::string_view kRootHeaderNames[] = {
    "CONTENT-TYPE", "CONTENT-DESCRIPTION",       "CONTENT-DISPOSITION",
    "CONTENT-ID",   "CONTENT-TRANSFER-ENCODING",
};

// Address entries through EncodeHeaderAddress, joined by ", "; entries that
// come out empty are left out so that no stray separator is written.
std::string JoinAddresses(const std::vector<std::string>& list, TMimeCharset charset) {
  std::string joined;
  for (const auto& entry : list) {
    const std::string encoded = EncodeHeaderAddress(entry, charset);
    if (encoded.empty()) continue;
    if (!joined.empty()) joined += ", ";
    joined += encoded;
  }
  return joined;
}

// Joins the lines with CR LF after each, sized first so the string is allocated once; an empty
// vector gives an empty string.
std::string LinesAsText(const std::vector<std::string>& value) {
  size_t size = 0;
  for (const auto& line : value) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const auto& line : value) text.append(line).append("\r\n");
  return text;
}

// The charset a text part is sent in: the first preferred charset that
// carries the whole text (checked on all of it: a Japanese line after the
// first kilobyte counts too), else UTF-8, so that nothing is lost.
TMimeCharset BodyCharset(const TMimePart& part) {
  // The part's decoded text and target charset must already be set, since the check reads both; no
  // carrying charset falls through to UTF-8.
  if (std::optional<TMimeCharset> carrying = ChooseCarryingCharset(
          part.DecodedLines(), part.TargetCharset(), PreferredHeaderCharsets())) {
    return *carrying;
  }
  return TMimeCharset::UTF_8;
}

// The label of an attachment of type text, whose bytes are sent as they
// are: UTF-8 when they are valid UTF-8, else the ANSI code page that files
// without a byte-order mark are written in.
TMimeCharset AttachmentCharset(std::string_view bytes) {
  return codepage::IsValidUtf8(bytes) ? TMimeCharset::UTF_8 : SystemCharset();
}

std::string ReadStream(std::istream& stream) {
  // clear() drops eof or fail flags left by earlier reads, so that seekg(0) can work; the stream
  // is read from its start, wherever the caller left it.
  stream.clear();
  stream.seekg(0);
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

}  // namespace

// A new header record starts in kProgramCharset; Clear leaves the charset as it is.
TMessageHeader::TMessageHeader() : CharsetCode(kProgramCharset) {}

void TMessageHeader::Clear() {
  From.clear();
  ToList.clear();
  CCList.clear();
  Subject.clear();
  Organization.clear();
  CustomHeaders.clear();
  // An all-zero date counts as not set, so the next EncodeHeaders stamps the current time.
  Date = {};
  XMailer.clear();
  ReplyTo.clear();
  MessageID.clear();
  Priority = TMessagePriority::MP_unknown;
}

void TMessageHeader::EncodeHeaders(TMimeLines& lines) {
  // The time is stored in the record, so encoding the same header again repeats the same date.
  if (!Date.IsSet()) Date = LocalNow();
  // Built from the top down; the whole block then goes above what `lines` held.
  TMimeLines block;
  // From is written even when empty, unlike To, CC and Subject.
  block.Add("From: " + EncodeHeaderAddress(From, CharsetCode));
  if (const std::string to = JoinAddresses(ToList, CharsetCode); !to.empty()) {
    block.Add("To: " + to);
  }
  if (!Subject.empty()) block.Add("Subject: " + EncodeHeaderText(Subject, CharsetCode));
  block.Add("Date: " + FormatMailDate(Date));
  if (const std::string cc = JoinAddresses(CCList, CharsetCode); !cc.empty()) {
    block.Add("CC: " + cc);
  }
  if (!Organization.empty()) {
    block.Add("Organization: " + EncodeHeaderText(Organization, CharsetCode));
  }
  block.Add("MIME-Version: 1.0 (produced by KurnoMail)");
  // A given mailer name gets the header prefix added here; the default line already carries it.
  block.Add(XMailer.empty() ? std::string(kDefaultMailer) : "X-mailer: " + XMailer);
  if (!MessageID.empty()) block.Add("Message-ID: <" + std::string(ascii::Trim(MessageID)) + ">");
  // Only what ExtractEmailAddress returns is written, without EncodeHeaderAddress.
  if (!ReplyTo.empty()) block.Add("Reply-To: " + ExtractEmailAddress(ReplyTo));
  // MP_unknown, or any value other than low and high, writes no priority lines.
  if (Priority == TMessagePriority::MP_low) {
    block.Add("Priority: non-urgent");
    block.Add("X-Priority: 5");
    block.Add("X-MSMAIL-Priority: low");
  } else if (Priority == TMessagePriority::MP_high) {
    block.Add("Priority: urgent");
    block.Add("X-Priority: 1");
    block.Add("X-MSMAIL-Priority: High");
  }
  // Custom lines go out exactly as given, with no encoding; empty entries are skipped.
  for (const auto& custom : CustomHeaders) {
    if (!custom.empty()) block.Add(custom);
  }
  // Inserting at 0, 1, 2, … keeps the block's own order above the old lines: with lines holding A
  // and the block From, To, the result is From, A, then From, To, A.
  size_t at = 0;
  for (std::string_view line : block) lines.Insert(at++, line);
}

TMimeMessage::TMimeMessage() : TMimeMessage(std::make_unique<TMessageHeader>()) {}

TMimeMessage::TMimeMessage(std::unique_ptr<TMessageHeader> header) : FHeader(std::move(header)) {}

// The header object is kept and only its fields are emptied.
void TMimeMessage::Clear() {
  FMessagePart.Clear();
  FLines.Clear();
  FHeader->Clear();
}

TMimePart* TMimeMessage::AddPart(TMimePart* parent) {
  // With no parent the root part itself is returned. Adding a root twice therefore replaces the
  // first one, since Clear wipes what the part held.
  TMimePart* part = parent != nullptr ? parent->AddSubPart() : &FMessagePart;
  part->Clear();
  return part;
}

TMimePart* TMimeMessage::AddPartMultipart(std::string_view multipartType, TMimePart* parent) {
  TMimePart* part = AddPart(parent);
  part->SetPrimary("Multipart");
  part->SetSecondary(multipartType);
  part->SetDescription("Multipart message");
  part->SetBoundary(NewBoundary());
  // Only the header is encoded here; a multipart part gets no body of its own in this method.
  part->EncodePartHeader();
  return part;
}

TMimePart* TMimeMessage::AddTextPart(const std::vector<std::string>& value, TMimePart* parent,
                                     std::string_view secondary, std::string_view description) {
  TMimePart* part = AddPart(parent);
  part->DecodedLines() = LinesAsText(value);
  part->SetPrimary("text");
  part->SetSecondary(secondary);
  part->SetDescription(description);
  part->SetDisposition("inline");
  // Quoted-printable is the default; AddPartTextEx overrides it before encoding.
  part->SetEncoding(EncodingText(TMimeEncoding::ME_QUOTED_PRINTABLE));
  return part;
}

TMimePart* TMimeMessage::AddPartText(const std::vector<std::string>& value, TMimePart* parent) {
  TMimePart* part = AddTextPart(value, parent, "plain", "Message text");
  // The charset has to be chosen after the text is stored, since BodyCharset reads it.
  part->SetCharsetCode(BodyCharset(*part));
  part->EncodePart();
  part->EncodePartHeader();
  return part;
}

TMimePart* TMimeMessage::AddPartTextEx(const std::vector<std::string>& value, TMimePart* parent,
                                       TMimeCharset partCharset, bool raw,
                                       TMimeEncoding partEncoding) {
  TMimePart* part = AddTextPart(value, parent, "plain", "Message text");
  part->SetCharsetCode(partCharset);
  part->SetEncoding(EncodingText(partEncoding));
  // raw turns charset conversion off, so the text's bytes are sent as given under the stated
  // label.
  part->SetConvertCharset(!raw);
  part->EncodePart();
  part->EncodePartHeader();
  return part;
}

TMimePart* TMimeMessage::AddPartHTML(const std::vector<std::string>& value, TMimePart* parent) {
  TMimePart* part = AddTextPart(value, parent, "html", "HTML text");
  // HTML is labelled UTF-8 without checking what the text holds.
  part->SetCharsetCode(TMimeCharset::UTF_8);
  part->EncodePart();
  part->EncodePartHeader();
  return part;
}

TMimePart* TMimeMessage::AddPartTextFromFile(const std::string& fileName, TMimePart* parent) {
  const std::vector<std::string> lines = textfile::ReadLines(fileName);
  TMimePart* part = AddTextPart(lines, parent, "plain", "Message text");
  // Set before BodyCharset, which reads the target charset.
  part->SetTargetCharset(TMimeCharset::UTF_8);
  part->SetCharsetCode(BodyCharset(*part));
  part->EncodePart();
  part->EncodePartHeader();
  return part;
}

TMimePart* TMimeMessage::AddPartHTMLFromFile(const std::string& fileName, TMimePart* parent) {
  const std::vector<std::string> lines = textfile::ReadLines(fileName);
  TMimePart* part = AddTextPart(lines, parent, "html", "HTML text");
  part->SetTargetCharset(TMimeCharset::UTF_8);
  part->SetCharsetCode(TMimeCharset::UTF_8);
  part->EncodePart();
  part->EncodePartHeader();
  return part;
}

TMimePart* TMimeMessage::AddBinaryPart(std::string content, std::string_view fileName,
                                       TMimePart* parent, std::string_view description,
                                       std::string_view disposition) {
  TMimePart* part = AddPart(parent);
  part->DecodedLines() = std::move(content);
  part->MimeTypeFromExt(fileName);
  // The prefix and the name are joined directly: "Attached file: " and "a.pdf" give "Attached
  // file: a.pdf".
  part->SetDescription(std::string(description) + std::string(fileName));
  part->SetDisposition(disposition);
  part->SetFileName(fileName);
  part->SetEncoding(EncodingText(TMimeEncoding::ME_BASE64));
  // A file or stream is bytes: never converted, whatever its type.
  part->SetConvertCharset(false);
  // Text attachments still need a charset label, taken from the bytes themselves.
  if (part->PrimaryCode() == TMimePrimary::MP_TEXT) {
    part->SetCharsetCode(AttachmentCharset(part->DecodedLines()));
  }
  // The body is encoded before the header, as in every Add* method.
  part->EncodePart();
  part->EncodePartHeader();
  return part;
}

TMimePart* TMimeMessage::AddPartBinary(std::string content, std::string_view fileName,
                                       TMimePart* parent) {
  return AddBinaryPart(std::move(content), fileName, parent, "Attached file: ", "attachment");
}

TMimePart* TMimeMessage::AddPartBinary(std::istream& stream, std::string_view fileName,
                                       TMimePart* parent) {
  return AddPartBinary(ReadStream(stream), fileName, parent);
}

TMimePart* TMimeMessage::AddPartBinaryFromFile(const std::string& fileName, TMimePart* parent) {
  // The whole path is read, but the part is named with its last component only.
  return AddPartBinary(textfile::ReadBytes(fileName), FileNameOnly(fileName), parent);
}

TMimePart* TMimeMessage::AddPartHTMLBinary(std::string content, std::string_view fileName,
                                           std::string_view cid, TMimePart* parent) {
  TMimePart* part =
      AddBinaryPart(std::move(content), fileName, parent, "Included file: ", "inline");
  part->SetContentID(cid);
  // The header was already encoded by AddBinaryPart; it is encoded again so that the Content-ID
  // just set appears in it.
  part->EncodePartHeader();
  return part;
}

TMimePart* TMimeMessage::AddPartHTMLBinary(std::istream& stream, std::string_view fileName,
                                           std::string_view cid, TMimePart* parent) {
  return AddPartHTMLBinary(ReadStream(stream), fileName, cid, parent);
}

TMimePart* TMimeMessage::AddPartHTMLBinaryFromFile(const std::string& fileName,
                                                   std::string_view cid, TMimePart* parent) {
  return AddPartHTMLBinary(textfile::ReadBytes(fileName), FileNameOnly(fileName), cid, parent);
}

void TMimeMessage::EncodeMessage() {
  // A fresh list, so message headers from an earlier call are not repeated.
  TMimeLines lines;
  FHeader->EncodeHeaders(lines);
  const TMimeLines& rootHeaders = FMessagePart.Headers();
  for (std::string_view name : kRootHeaderNames) {
    // The match is a case-insensitive prefix, so "CONTENT-TYPE" finds "Content-Type: text/plain";
    // only the first such line of each name is taken, in kRootHeaderNames' order.
    if (const int at = FindLineStarting(name, rootHeaders); at >= 0) {
      lines.Add(rootHeaders[static_cast<size_t>(at)]);
    }
  }
  // This replaces the root's header lines, so any other root header line is dropped from the
  // message.
  FMessagePart.Headers() = lines;
  FMessagePart.ComposeParts();
  // Copying a TMimeLines shares its blocks, so the composed body is not duplicated here.
  FLines = FMessagePart.Lines();
}

// The index of the first line beginning with the name, ASCII case ignored, or -1 when none does.
int FindLineStarting(std::string_view name, const TMimeLines& lines) {
  int index = 0;
  for (std::string_view line : lines) {
    if (ascii::StartsWithNoCase(line, name)) return index;
    ++index;
  }
  return -1;
}

std::string_view FileNameOnly(std::string_view path) {
  // Both separators count: "C:\docs/a.txt" gives "a.txt". A path with neither comes back whole,
  // and one ending in a separator gives an empty name.
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace kurno::mime
