/*
 * Checks how a MIME message is written: dates and zone offsets, the order of header lines,
 * skipping of empty addresses and priority lines, and the tree of parts with their content
 * headers. TMessageHeader::EncodeHeaders writes its lines ahead of the ones already in the list
 * and fills the date once, keeping it afterwards. TMimeMessage builds the tree through the AddPart
 * family, with nullptr meaning the root, and EncodeMessage writes header and parts into Lines(),
 * giving the same result when run twice. File-based adders throw before any part is added, and
 * stream-based ones read the whole stream from its start.
 */
#include "mail/mime/mimemessage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sstream>

#include "platform/errors.h"

namespace kurno::mime {
namespace {

std::vector<std::string> Lines(const TMimeLines& lines) {
  return lines.ToVector();
}

TEST(MimeMessageDate, FormatsTheDateWithEnglishNames) {
  const TMailDateTime t{2025, 3, 7, 9, 5, 3};
  // Day and month use English names, the day has no leading zero, the time uses two digits per
  // field and the offset is given in minutes.
  EXPECT_EQ(FormatMailDate(t, -180), "Fri, 7 Mar 2025 09:05:03 -0300");
  EXPECT_EQ(FormatMailDate({2024, 12, 29, 23, 59, 59}, 0), "Sun, 29 Dec 2024 23:59:59 +0000");
  EXPECT_EQ(FormatMailDate({2000, 2, 29, 0, 0, 0}, 330), "Tue, 29 Feb 2000 00:00:00 +0530");
}

TEST(MimeMessageDate, ZoneOffsetsAreWrittenSignedWithFourDigits) {
  const std::pair<int, const char*> fixed[] = {
      {-180, "-0300"}, {0, "+0000"}, {330, "+0530"}, {-570, "-0930"}, {840, "+1400"}};
  // Minutes become ±HHMM: −570 is 9 h 30 min behind, so "-0930"; 840 gives "+1400".
  for (const auto& [minutes, text] : fixed) EXPECT_EQ(FormatZoneOffset(minutes), text);
}

TEST(MimeMessageHeader, MinimalHeaderHasFromToDateVersionAndMailer) {
  TMessageHeader header;
  header.From = "remetente@x.br";
  header.ToList = {"destino@y.br"};
  TMimeLines lines;
  lines.Add("Content-type: text/plain");
  // The header lines go ahead of the Content-type line already in the list, so it ends up sixth.
  header.EncodeHeaders(lines);
  const auto out = Lines(lines);
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[0], "From: remetente@x.br");
  EXPECT_EQ(out[1], "To: destino@y.br");
  // The date of now, in the form of the formatter.
  const TMailDateTime now = header.Date;
  // With no date set, encoding fills Date with the current time, and the line shows that value.
  EXPECT_EQ(out[2], "Date: " + FormatMailDate(now));
  EXPECT_EQ(out[3], "MIME-Version: 1.0 (produced by KurnoMail)");
  EXPECT_EQ(out[4].rfind("X-mailer: ", 0), 0u);
  EXPECT_EQ(out[5], "Content-type: text/plain");
  EXPECT_TRUE(header.Date.IsSet());
  // The date stays once set.
  const TMailDateTime date = header.Date;
  TMimeLines again;
  header.EncodeHeaders(again);
  // A second encoding keeps the date set by the first.
  EXPECT_EQ(header.Date, date);
}

TEST(MimeMessageHeader, EmptyAddressEntriesAreSkipped) {
  struct Case {
    const char* name;
    std::vector<std::string> to;
    std::vector<std::string> cc;
    std::vector<std::string> lines;  // the To and CC lines written
  };
  // Empty and blank entries are dropped and the rest joined with ", "; when nothing remains, no To
  // or CC line is written at all.
  const Case cases[] = {
      {"empty entries between and around",
       {"", "a@x.br", "", "  ", "b@x.br", ""},
       {"", "c@x.br"},
       {"To: a@x.br, b@x.br", "CC: c@x.br"}},
      {"only empty entries", {"", " "}, {""}, {}},
  };
  for (const auto& c : cases) {
    TMessageHeader header;
    header.From = "r@x.br";
    header.ToList = c.to;
    header.CCList = c.cc;
    header.Date = {2025, 3, 7, 9, 5, 3};
    TMimeLines lines;
    header.EncodeHeaders(lines);
    std::vector<std::string> written;
    for (std::string_view line : lines) {
      if (line.starts_with("To:") || line.starts_with("CC:")) written.emplace_back(line);
    }
    EXPECT_EQ(written, c.lines) << c.name;
  }
}

TEST(MimeMessageHeader, PriorityLinesByValue) {
  const std::pair<TMessagePriority, std::vector<std::string>> cases[] = {
      {TMessagePriority::MP_unknown, {}},
      {TMessagePriority::MP_normal, {}},
      {TMessagePriority::MP_low,
       {"Priority: non-urgent", "X-Priority: 5", "X-MSMAIL-Priority: low"}},
      {TMessagePriority::MP_high, {"Priority: urgent", "X-Priority: 1", "X-MSMAIL-Priority: High"}},
  };
  for (const auto& [priority, expected] : cases) {
    TMessageHeader header;
    header.Priority = priority;
    TMimeLines lines;
    header.EncodeHeaders(lines);
    std::vector<std::string> found;
    for (std::string_view line : lines) {
      if (line.find("Priority") != std::string_view::npos) found.emplace_back(line);
    }
    EXPECT_EQ(found, expected);
    // Even with From empty, the first line is "From: ".
    EXPECT_EQ(lines[0], "From: ");
  }
}

TEST(MimeMessageHeader, ClearKeepsTheCharset) {
  TMessageHeader header;
  header.CharsetCode = TMimeCharset::UTF_8;
  header.Subject = "s";
  header.ToList = {"a@b"};
  header.Date = {2025, 1, 1, 0, 0, 0};
  header.Priority = TMessagePriority::MP_high;
  // Clear resets subject, recipients, date and priority, but the charset stays.
  header.Clear();
  EXPECT_EQ(header.Subject, "");
  EXPECT_TRUE(header.ToList.empty());
  EXPECT_FALSE(header.Date.IsSet());
  EXPECT_EQ(header.Priority, TMessagePriority::MP_unknown);
  EXPECT_EQ(header.CharsetCode, TMimeCharset::UTF_8);
}

TEST(MimeMessage, AddPartWithoutParentReturnsTheClearedRoot) {
  TMimeMessage message;
  // nullptr stands for the root: the second call returns the same root, cleared, so the
  // description set through first is gone.
  TMimePart* first = message.AddPart(nullptr);
  first->SetDescription("x");
  TMimePart* second = message.AddPart(nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(second, &message.MessagePart());
  EXPECT_EQ(second->Description(), "");
  TMimePart* child = message.AddPart(second);
  EXPECT_EQ(second->GetSubPart(0), child);
}

TEST(MimeMessage, SingleTextRootKeepsItsContentHeadersInOrder) {
  TMimeMessage message;
  message.Header().From = "a@x.br";
  message.Header().Date = {2025, 3, 7, 9, 5, 3};
  // A text part added at the root makes the message a single part, whose content headers follow
  // the message header directly.
  message.AddPartText({"Olá", "mundo"}, nullptr);
  message.EncodeMessage();
  const auto out = Lines(message.Lines());
  ASSERT_GE(out.size(), 10u);
  EXPECT_EQ(out[0], "From: a@x.br");
  EXPECT_EQ(out[1].rfind("Date: Fri, 7 Mar 2025 09:05:03 ", 0), 0u);
  EXPECT_EQ(out[2], "MIME-Version: 1.0 (produced by KurnoMail)");
  // No To was set, so the lines run From, Date, MIME-Version, X-mailer, then the content headers.
  EXPECT_EQ(out[4], "Content-type: text/plain; charset=ISO-8859-1");
  EXPECT_EQ(out[5], "Content-Description: Message text");
  EXPECT_EQ(out[6], "Content-Disposition: inline");
  EXPECT_EQ(out[7], "Content-Transfer-Encoding: Quoted-printable");
  EXPECT_EQ(out[8], "");
  // "Olá" is written in ISO-8859-1 quoted-printable, so its last character becomes "=E1".
  EXPECT_EQ(out[9], "Ol=E1");
  EXPECT_EQ(out[10], "mundo");
  EXPECT_EQ(out.size(), 11u);
}

TEST(MimeMessage, MultipartRootCarriesTypeAndDescription) {
  TMimeMessage message;
  TMimePart* root = message.AddPartMultipart("mixed", nullptr);
  message.AddPartBinary(std::string("\x01\x02", 2), "a.bin", root);
  message.EncodeMessage();
  const auto out = Lines(message.Lines());
  // The lower-case search finds "Content-type:", so the match ignores case; it returns −1 when no
  // line matches.
  const int type = FindLineStarting("content-type", message.Lines());
  ASSERT_GE(type, 0);
  // 78 characters: folded after the semicolon.
  EXPECT_EQ(out[type], "Content-type: Multipart/mixed;");
  EXPECT_EQ(out[type + 1], " boundary=\"" + root->Boundary() + "\"");
  EXPECT_EQ(out[type + 2], "Content-Description: Multipart message");
  EXPECT_EQ(out[type + 3], "");
  EXPECT_EQ(out[type + 4], "--" + root->Boundary());
  EXPECT_EQ(out.back(), "--" + root->Boundary() + "--");
  EXPECT_EQ(FindLineStarting("Nothing", message.Lines()), -1);
  // Encoding twice gives the same message.
  message.EncodeMessage();
  // A second EncodeMessage rebuilds the same lines, boundary included, instead of adding to them.
  EXPECT_EQ(Lines(message.Lines()), out);
}

TEST(MimeMessage, ClearEmptiesTreeLinesAndHeader) {
  TMimeMessage message;
  message.Header().Subject = "s";
  TMimePart* root = message.AddPartMultipart("mixed", nullptr);
  message.AddPartText({"x"}, root);
  message.EncodeMessage();
  message.Clear();
  EXPECT_EQ(message.MessagePart().GetSubPartCount(), 0);
  EXPECT_TRUE(message.Lines().Empty());
  EXPECT_EQ(message.Header().Subject, "");
}

TEST(MimeMessage, UnreadableFilesFailBeforeAnyPartIsAdded) {
  TMimeMessage message;
  TMimePart* root = message.AddPartMultipart("mixed", nullptr);
  EXPECT_THROW(message.AddPartBinaryFromFile("/nonexistent/kurno/file.pdf", root), KurnoError);
  EXPECT_THROW(message.AddPartHTMLBinaryFromFile("/nonexistent/a.png", "<a>", root), KurnoError);
  EXPECT_THROW(message.AddPartTextFromFile("/nonexistent/a.txt", root), KurnoError);
  EXPECT_THROW(message.AddPartHTMLFromFile("/nonexistent/a.html", root), KurnoError);
  // None of the four failed reads left a part under root.
  EXPECT_EQ(root->GetSubPartCount(), 0);
}

TEST(MimeMessage, StreamsAreReadWholeFromTheirStart) {
  std::istringstream stream(std::string("abc\0def", 7));
  // The read position is moved to 4, yet the part holds all 7 bytes, the NUL included, so the
  // stream is read from its start.
  stream.seekg(4);
  TMimeMessage message;
  TMimePart* root = message.AddPartMultipart("mixed", nullptr);
  TMimePart* part = message.AddPartBinary(stream, "dados.bin", root);
  EXPECT_EQ(part->DecodedLines(), std::string("abc\0def", 7));
  // A binary attachment gets an "Attached file:" description, attachment disposition, the bare
  // file name and Base64; an inline one gets "Included file:" and its Content-ID.
  EXPECT_EQ(part->Description(), "Attached file: dados.bin");
  EXPECT_EQ(part->Disposition(), "attachment");
  EXPECT_EQ(part->FileName(), "dados.bin");
  EXPECT_EQ(part->EncodingCode(), TMimeEncoding::ME_BASE64);
  std::istringstream picture("png");
  TMimePart* inline_ = message.AddPartHTMLBinary(picture, "logo.png", "<logo>", root);
  EXPECT_EQ(inline_->Description(), "Included file: logo.png");
  EXPECT_EQ(inline_->ContentID(), "<logo>");
  // The Content-ID line is the third of the inline part's headers.
  EXPECT_EQ(inline_->Headers()[2], "Content-ID: <logo>");
}

TEST(MimeMessage, FileNameOnlyDropsTheFolder) {
  // Both backslash and slash folders are removed, and a name without a folder comes back
  // unchanged.
  EXPECT_EQ(FileNameOnly("C:\\Temp\\nota.pdf"), "nota.pdf");
  EXPECT_EQ(FileNameOnly("/tmp/x/nota.pdf"), "nota.pdf");
  EXPECT_EQ(FileNameOnly("nota.pdf"), "nota.pdf");
}

}  // namespace
}  // namespace kurno::mime
