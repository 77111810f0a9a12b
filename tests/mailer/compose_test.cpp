// Composing without a network: the four part trees, the picture's
// Content-ID, the confirmation headers and the charsets, each message parsed
// back by Python's email package.
#include <gtest/gtest.h>

#include <sstream>

#include "mailer_support.h"
#include "parseback.h"

namespace kurno::mailer {
namespace {

using mime::testing::ParsedMessage;
using mime::testing::ParseWithPython;

// The length 16 is passed because the literal holds NUL bytes, and a string built from a plain
// pointer would stop at the first one. With 300 bytes of 0x7f appended, the picture is 316 bytes,
// and its MD5 checks each of them after decoding.
const std::string kPng =
    std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(300, '\x7f');
// 9 + 2000 + 7 = 2016 bytes. The 2000 copies of 0xe2 put non-ASCII bytes in the document, so its
// MD5 only matches if those bytes come back unchanged.
const std::string kPdf = "%PDF-1.4\n" + std::string(2000, '\xe2') + "\n%%EOF\n";

// A failed save is reported through EXPECT_TRUE, but whatever reached the stream is still
// returned, so the parse-back shows what was written.
std::string Composed(TMailer& m) {
  m.BuildMimeMessage();
  std::ostringstream out;
  EXPECT_TRUE(m.SaveToStream(out));
  return out.str();
}

// One message shape. The flags pick IsHTML and which of Body and AltBody are filled, tree lists
// every part the parse-back must report, and pictureHasCid says whether the inline picture must
// carry "<logo>".
struct TreeCase {
  const char* name;
  bool isHtml;
  bool body;
  bool altBody;
  // content types in tree order: path -> type
  std::vector<std::pair<std::string, std::string>> tree;
  bool pictureHasCid;
};
// Lets gtest print a case by its name in failure messages.
void PrintTo(const TreeCase& c, std::ostream* os) {
  *os << c.name;
}

class MailerTree : public ::testing::TestWithParam<TreeCase> {};

TEST_P(MailerTree, ShapeAndAttachments) {
  const TreeCase& c = GetParam();
  TMailer m;
  m.From = "ana@example.test";
  m.AddAddress("bob@example.test");
  m.Subject = "tree";
  m.IsHTML = c.isHtml;
  if (c.body) m.Body = {"<html><body>", "<img src=\"cid:LOGO\">", "</body></html>"};
  if (c.altBody) m.AltBody = {"Texto simples."};
  std::istringstream png(kPng);
  std::istringstream pdf(kPdf);
  // The picture is added under the name "logo", which is the body's "cid:LOGO" apart from case and
  // the expected Content-ID without brackets. Its file name is then set to logo.png separately.
  m.AddAttachment(&png, "logo", TMailAttachmentDisposition::adInline);
  m.Attachments()[0].FileName = "logo.png";
  m.AddAttachment(&pdf, "nota.pdf", TMailAttachmentDisposition::adAttachment);
  const ParsedMessage p = ParseWithPython(Composed(m));
  ASSERT_TRUE(p.error.empty()) << p.error;
  // Asserted, so the loop and the picks of the last two parts never index past the parsed list.
  ASSERT_EQ(p.parts.size(), c.tree.size());
  for (size_t i = 0; i < c.tree.size(); ++i) {
    EXPECT_EQ(p.parts[i].path, c.tree[i].first);
    EXPECT_EQ(p.parts[i].contentType, c.tree[i].second) << p.parts[i].path;
    EXPECT_TRUE(p.parts[i].defects.empty()) << p.parts[i].path << ": " << p.parts[i].defects;
  }
  // The last two parts are the picture and the PDF, decoded to their bytes.
  const auto& picture = p.parts[p.parts.size() - 2];
  const auto& document = p.parts.back();
  EXPECT_EQ(picture.payloadMd5, mime::testing::Md5Hex(kPng));
  EXPECT_EQ(picture.disposition, "inline");
  // A Content-ID is expected only where IsHTML is on and the HTML body refers to the picture. In
  // text_only_html_off the Body still holds the reference but is not used, and no_body has no text
  // at all.
  EXPECT_EQ(picture.contentId, c.pictureHasCid ? "<logo>" : "");
  EXPECT_EQ(document.payloadMd5, mime::testing::Md5Hex(kPdf));
  EXPECT_EQ(document.disposition, "attachment");
  EXPECT_EQ(document.fileName, "nota.pdf");
}

// HTML alone gives a mixed root with the picture and PDF beside the HTML. HTML with plain text
// gives an alternative root whose second branch is a related part holding the HTML, the picture
// and the PDF. With no text, the two attachments are the root's only children.
INSTANTIATE_TEST_SUITE_P(FourTrees, MailerTree,
                         ::testing::Values(TreeCase{"html_only",
                                                    true,
                                                    true,
                                                    false,
                                                    {{"0", "multipart/mixed"},
                                                     {"0.1", "text/html"},
                                                     {"0.2", "image/png"},
                                                     {"0.3", "application/pdf"}},
                                                    true},
                                           TreeCase{"html_and_text",
                                                    true,
                                                    true,
                                                    true,
                                                    {{"0", "multipart/alternative"},
                                                     {"0.1", "text/plain"},
                                                     {"0.2", "multipart/related"},
                                                     {"0.2.1", "text/html"},
                                                     {"0.2.2", "image/png"},
                                                     {"0.2.3", "application/pdf"}},
                                                    true},
                                           TreeCase{"text_only_html_off",
                                                    false,
                                                    true,
                                                    true,
                                                    {{"0", "multipart/mixed"},
                                                     {"0.1", "text/plain"},
                                                     {"0.2", "image/png"},
                                                     {"0.3", "application/pdf"}},
                                                    false},
                                           TreeCase{"no_body",
                                                    false,
                                                    false,
                                                    false,
                                                    {{"0", "multipart/mixed"},
                                                     {"0.1", "image/png"},
                                                     {"0.2", "application/pdf"}},
                                                    false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The display name holds a non-ASCII letter and reaches both headers quoted and as it stands.
// Return-Receipt-To comes first, and no other custom line is added.
TEST(MailerCompose, ConfirmationHeadersOnTopOfTheCustomLines) {
  TMailer m;
  m.From = "ana@example.test";
  m.FromName = "Ana Lúcia";
  m.AddAddress("bob@example.test");
  m.ReadingConfirmation = true;
  m.DeliveryConfirmation = true;
  m.BuildMimeMessage();
  const auto& custom = m.MimeMessage().Header().CustomHeaders;
  ASSERT_EQ(custom.size(), 2u);
  EXPECT_EQ(custom[0], "Return-Receipt-To: \"Ana Lúcia\" <ana@example.test>");
  EXPECT_EQ(custom[1], "Disposition-Notification-To: \"Ana Lúcia\" <ana@example.test>");
  // Composing again adds neither twice.
  m.BuildMimeMessage();
  EXPECT_EQ(m.MimeMessage().Header().CustomHeaders.size(), 2u);
  EXPECT_EQ(m.MimeMessage().Header().XMailer, "KurnoMail");
}

// Each case pairs the charset the caller's strings are written in with the one announced in the
// message. The ISO-8859-1 case leaves out the euro sign and emoji of the first case.
TEST(MailerCompose, TextsArriveIntactFromEitherSourceCharset) {
  struct Case {
    const char* name;
    mime::TMimeCharset ide;
    mime::TMimeCharset announced;
    std::string subject;
    std::string body;
  } cases[] = {
      {"utf-8 in, utf-8 out", mime::TMimeCharset::UTF_8, mime::TMimeCharset::UTF_8, "Promoção 🎉",
       "Olá, ação €"},
      {"cp1252 in, utf-8 out", mime::TMimeCharset::CP1252, mime::TMimeCharset::UTF_8,
       "Promo\xe7\xe3o", "Ol\xe1, a\xe7\xe3o \x80"},
      {"utf-8 in, iso-8859-1 out", mime::TMimeCharset::UTF_8, mime::TMimeCharset::ISO_8859_1,
       "Promoção", "Olá, ação"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TMailer m;
    m.IDECharset = c.ide;
    m.DefaultCharset = c.announced;
    m.From = "ana@example.test";
    m.AddAddress("bob@example.test");
    m.Subject = c.subject;
    m.AltBody = {c.body};
    const ParsedMessage p = ParseWithPython(Composed(m));
    ASSERT_TRUE(p.error.empty()) << p.error;
    // Both expectations are the source text converted to UTF-8, so one comparison serves every
    // announced charset, provided the parse-back gives decoded text in UTF-8.
    const std::string expectSubject =
        mime::ConvertText(c.subject, c.ide, mime::TMimeCharset::UTF_8);
    const std::string expectBody = mime::ConvertText(c.body, c.ide, mime::TMimeCharset::UTF_8);
    EXPECT_EQ(p.headers.at("subject"), expectSubject);
    ASSERT_NE(p.Part("0.1"), nullptr);
    // A UTF-8 text part starts with its byte-order mark.
    std::string text = p.Part("0.1")->text;
    // rfind at position 0 is a prefix test, so the three mark bytes are removed only when present,
    // and the ISO-8859-1 case is compared untouched.
    if (text.rfind("\xef\xbb\xbf", 0) == 0) text.erase(0, 3);
    // The line break before the closing boundary belongs to the boundary.
    EXPECT_EQ(text, expectBody);
    // The caller's texts are not changed by composing.
    EXPECT_EQ(m.Subject, c.subject);
    EXPECT_EQ(m.AltBody, std::vector<std::string>{c.body});
  }
}

// IsHTML keeps its default here, and that default must drop Body entirely: neither its text nor a
// text/html part may appear.
TEST(MailerCompose, BodyIgnoredWithHtmlOff) {
  TMailer m;
  m.Body = {"<p>nunca</p>"};
  const std::string text = Composed(m);
  EXPECT_EQ(text.find("nunca"), std::string::npos);
  EXPECT_EQ(text.find("text/html"), std::string::npos);
}

// "CID:Logo-Grande", compared without case as a substring, contains "logo" but not "rodape". Only
// part 1 gets a Content-ID; part 0 is the HTML text, three children in all.
TEST(MailerCompose, ReferencedIsASubstringTestWithoutCase) {
  TMailer m;
  m.IsHTML = true;
  m.Body = {"<img src=\"CID:Logo-Grande\">"};
  std::istringstream a("x");
  std::istringstream b("y");
  m.AddAttachment(&a, "logo", TMailAttachmentDisposition::adInline);
  m.AddAttachment(&b, "rodape", TMailAttachmentDisposition::adInline);
  m.BuildMimeMessage();
  const auto& root = m.MimeMessage().MessagePart();
  ASSERT_EQ(root.GetSubPartCount(), 3);
  EXPECT_EQ(root.GetSubPart(1)->ContentID(), "<logo>");
  EXPECT_EQ(root.GetSubPart(2)->ContentID(), "");
}

}  // namespace
}  // namespace kurno::mailer
