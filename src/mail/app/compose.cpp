/*
 * Builds the parts of an outgoing HTML message from the host's text. The body text goes into the
 * head line; each item of the semicolon-separated attachment field becomes an attachment. Picture
 * items also get an image tag pointing at "cid:" plus their file name without its ending. The
 * subject's number after " - " goes up by one on each call.
 */
#include "mail/app/compose.h"

#include "mail/app/profile_integer.h"
#include "platform/ascii.h"
#include "platform/codepage.h"

namespace kurno::kurnomail {
namespace {

constexpr std::string_view kHeadStart =
    R"(<html><head><meta http-equiv="content-type" content="text/html; charset=UTF-8">)";
constexpr std::string_view kHeadEnd = "</head>";
constexpr std::string_view kBodyTag = R"(<body text="#000000" bgcolor="#FFFFFF">)";
constexpr std::string_view kBodyEnd = "</body></html>";
// Exact, case-sensitive: "LOGO.PNG" is attached like any other file.
constexpr std::string_view kPictureEndings[] = {".jpg", ".png", ".gif"};

// The byte offset after `count` characters from `pos` (or the end).
size_t AdvanceChars(std::string_view text, size_t pos, size_t count) {
  while (pos < text.size() && count > 0) {
    codepage::NextCodePoint(text, pos);
    --count;
  }
  return pos;
}

// Removes the last `count` characters.
std::string_view DropLastChars(std::string_view text, size_t count) {
  size_t end = text.size();
  while (end > 0 && count > 0) {
    // Each pass drops one UTF-8 character: "logó.jpg" less 4 characters is "logó", even though "ó"
    // takes two bytes.
    --end;
    // Back over continuation bytes to the lead byte.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    --count;
  }
  return text.substr(0, end);
}

bool IsPicture(std::string_view item) {
  for (const auto e : kPictureEndings) {
    if (item.size() >= e.size() && item.substr(item.size() - e.size()) == e) return true;
  }
  return false;
}

// The text in single quotes, inner single quotes doubled.
std::string SingleQuoted(std::string_view text) {
  // "o'brien" becomes "'o''brien'", so the quote cannot end the src attribute.
  std::string out = "'";
  for (const char c : text) {
    out.push_back(c);
    if (c == '\'') out.push_back('\'');
  }
  out.push_back('\'');
  return out;
}

}  // namespace

// Every line, the last included, ends in "<br />" and CR LF; no lines give an empty string.
std::string BodyTextFromLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) {
    text += line;
    text += "<br />\r\n";
  }
  return text;
}

// Only the first " - " counts, and at most five characters after it are read. Anything after them
// is dropped: "Pedido - 41" gives "Pedido - 42" when "41" reads as 41. A piece that does not parse
// counts as 0, so the result ends in "1". A subject without " - " comes back unchanged.
std::string AdvanceSubjectCounter(std::string_view subject) {
  const size_t p = subject.find(" - ");
  if (p == std::string_view::npos) return std::string(subject);
  const size_t digitsStart = p + 3;
  const size_t digitsEnd = AdvanceChars(subject, digitsStart, 5);
  const int64_t counter =
      ParseProfileInteger(subject.substr(digitsStart, digitsEnd - digitsStart)).value_or(0);
  return std::string(subject.substr(0, digitsStart)) + std::to_string(counter + 1);
}

// Items end at a blank, a control character or ";" unless quoted, and empty items are dropped. For
// example, `a.pdf; "my file.png";;b` gives "a.pdf", "my file.png" and "b".
std::vector<std::string> SplitAttachmentField(std::string_view field) {
  std::vector<std::string> items;
  size_t i = 0;
  const auto skipBlanks = [&] {
    while (i < field.size() && ascii::IsBlankOrControl(field[i])) ++i;
  };
  skipBlanks();
  while (i < field.size()) {
    std::string item;
    if (field[i] == '"') {
      ++i;
      while (i < field.size()) {
        if (field[i] == '"') {
          if (i + 1 < field.size() && field[i + 1] == '"') {
            item.push_back('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item.push_back(field[i++]);
      }
    } else {
      while (i < field.size() && !ascii::IsBlankOrControl(field[i]) && field[i] != ';') {
        item.push_back(field[i++]);
      }
    }
    if (!item.empty()) items.push_back(std::move(item));
    skipBlanks();
    if (i < field.size() && field[i] == ';') {
      ++i;
      skipBlanks();
    }
  }
  return items;
}

// The ";" goes in only when both sides have text, so no empty item is made.
std::string JoinAttachmentField(std::string_view configured, std::string_view more) {
  if (!configured.empty() && !more.empty()) {
    return std::string(configured) + ";" + std::string(more);
  }
  return std::string(configured.empty() ? more : configured);
}

std::string_view FileNameOf(std::string_view path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

TMailBody BuildMailBody(std::string_view bodyText, std::string_view attachmentField) {
  TMailBody body;
  // The head line holds the body text, whose own breaks make further lines.
  const std::string head = std::string(kHeadStart) + std::string(bodyText) + std::string(kHeadEnd);
  for (auto& line : ascii::SplitLines(head)) body.lines.push_back(std::move(line));
  body.lines.emplace_back(kBodyTag);
  for (auto& item : SplitAttachmentField(attachmentField)) {
    TAttachmentItem a;
    a.picture = IsPicture(item);
    if (a.picture) {
      // All picture endings are four characters long. For example, "C:\fotos\logo.png" gets the
      // description "logo" and the tag <img src='cid:logo'>.
      a.description = std::string(DropLastChars(FileNameOf(item), 4));
      body.lines.push_back("<p><img src=" + SingleQuoted("cid:" + a.description) + "></p>");
    }
    a.path = std::move(item);
    body.lines.emplace_back(kBodyEnd);
    body.attachments.push_back(std::move(a));
  }
  // With no items the loop adds no closing line, so the body is closed here.
  if (body.attachments.empty()) body.lines.emplace_back(kBodyEnd);
  return body;
}

}  // namespace kurno::kurnomail
