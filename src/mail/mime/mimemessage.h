#pragma once
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mail/charsets/charsets.h"
#include "mail/mime/maildate.h"
#include "mail/mime/mimelines.h"
#include "mail/mime/mimepart.h"

// A whole mail message under composition: its header record (RFC 5322 with
// the MIME additions of RFC 2045), its tree of parts and, once composed, its
// text lines.
namespace kurno::mime {

enum class TMessagePriority : std::uint8_t {
  MP_unknown = 0,
  MP_low = 1,
  MP_normal = 2,
  MP_high = 3
};

class TMessageHeader {
 public:
  TMessageHeader();
  virtual ~TMessageHeader() = default;

  // Empties every text and list, unsets the date and the priority; keeps
  // CharsetCode.
  virtual void Clear();
  // Inserts the header lines at the top of `lines`, from the top: From, To,
  // Subject, Date, CC, Organization, MIME-Version, X-mailer, Message-ID,
  // Reply-To, the priority lines, the custom lines. Sets the date to now when
  // it is not set.
  virtual void EncodeHeaders(TMimeLines& lines);

  std::string From;
  std::vector<std::string> ToList;
  std::vector<std::string> CCList;
  std::string Subject;
  std::string Organization;
  std::vector<std::string> CustomHeaders;  // complete lines: "Name: value"
  TMailDateTime Date;                      // local; unset means "now" at encoding
  std::string XMailer;
  TMimeCharset CharsetCode;  // the charset From, To, CC, Subject and Organization are in
  std::string ReplyTo;
  std::string MessageID;  // without angle brackets
  TMessagePriority Priority = TMessagePriority::MP_unknown;
};

class TMimeMessage {
 public:
  TMimeMessage();
  // With a header record of a class derived from TMessageHeader.
  explicit TMimeMessage(std::unique_ptr<TMessageHeader> header);
  template <class THeader>
  static std::unique_ptr<TMimeMessage> CreateAltHeaders() {
    return std::make_unique<TMimeMessage>(std::make_unique<THeader>());
  }

  TMessageHeader& Header() { return *FHeader; }
  TMimePart& MessagePart() { return FMessagePart; }
  // The composed message, one entry per line (EncodeMessage).
  const TMimeLines& Lines() const { return FLines; }

  // Clears the part tree, the lines and the header record.
  void Clear();

  // With a parent: a new sub-part of it; without: the root part. Cleared.
  TMimePart* AddPart(TMimePart* parent);
  TMimePart* AddPartMultipart(std::string_view multipartType, TMimePart* parent);
  // A text/plain part from lines (each stored followed by CR LF), in the
  // first preferred header charset that carries it, quoted-printable.
  TMimePart* AddPartText(const std::vector<std::string>& value, TMimePart* parent);
  TMimePart* AddPartTextEx(const std::vector<std::string>& value, TMimePart* parent,
                           TMimeCharset partCharset, bool raw, TMimeEncoding partEncoding);
  // A text/html part in UTF-8, quoted-printable.
  TMimePart* AddPartHTML(const std::vector<std::string>& value, TMimePart* parent);
  // The same from a text file, read as the system reads text files (a
  // byte-order mark chooses UTF-8 or UTF-16, else the ANSI code page); the
  // part takes the text as UTF-8. Throws KurnoError when the file cannot be
  // read, before any part is added.
  TMimePart* AddPartTextFromFile(const std::string& fileName, TMimePart* parent);
  TMimePart* AddPartHTMLFromFile(const std::string& fileName, TMimePart* parent);
  // An attachment: type from the file name, Base64. The content is moved in.
  TMimePart* AddPartBinary(std::string content, std::string_view fileName, TMimePart* parent);
  // The same reading the whole stream from its start.
  TMimePart* AddPartBinary(std::istream& stream, std::string_view fileName, TMimePart* parent);
  TMimePart* AddPartBinaryFromFile(const std::string& fileName, TMimePart* parent);
  // A file shown inside the HTML body, referred to by its Content-ID `cid`
  // (written as given, angle brackets included).
  TMimePart* AddPartHTMLBinary(std::string content, std::string_view fileName, std::string_view cid,
                               TMimePart* parent);
  TMimePart* AddPartHTMLBinary(std::istream& stream, std::string_view fileName,
                               std::string_view cid, TMimePart* parent);
  TMimePart* AddPartHTMLBinaryFromFile(const std::string& fileName, std::string_view cid,
                                       TMimePart* parent);

  // Composes the header record and the part tree into Lines.
  void EncodeMessage();

 private:
  TMimePart* AddTextPart(const std::vector<std::string>& value, TMimePart* parent,
                         std::string_view secondary, std::string_view description);
  TMimePart* AddBinaryPart(std::string content, std::string_view fileName, TMimePart* parent,
                           std::string_view description, std::string_view disposition);

  TMimePart FMessagePart;
  TMimeLines FLines;
  std::unique_ptr<TMessageHeader> FHeader;
};

// The index of the first line that begins with `name` (without regard to
// case), or -1.
int FindLineStarting(std::string_view name, const TMimeLines& lines);

// The file name without its folder (after the last "\" or "/").
std::string_view FileNameOnly(std::string_view path);

}  // namespace kurno::mime
