// Mail text without loss: program text is UTF-8, nothing it holds is lost or
// corrupted on its way into a message, and no header line can be broken or
// injected. One table per rule, with the texts users wrote and the bytes the
// composer must write for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <sstream>

#include "mail/mime/codecs.h"
#include "mail/mime/headerwords.h"
#include "mail/mime/mimemessage.h"
#include "mail/mime/textutil.h"
#include "platform/codepage.h"

namespace kurno::mime {
namespace {

using C = TMimeCharset;

std::vector<std::string> Lines(const TMimeLines& lines) {
  return lines.ToVector();
}

// The first line of `lines` that starts with `name`, or "".
std::string HeaderLine(const TMimeLines& lines, std::string_view name) {
  for (std::string_view line : lines) {
    if (line.starts_with(name)) return std::string(line);
  }
  return {};
}

std::string Repeat(std::string_view piece, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += piece;
  return out;
}

// The Base64 body of a part, decoded.
std::string DecodedBody(const TMimePart& part) {
  std::string text;
  for (std::string_view line : part.PartBody()) text += line;
  return Base64Decode(text);
}

// The windows' ANSI code page is 1252 in every test here: it must not decide
// anything about text the program holds.
class MailTextWithoutLoss : public ::testing::Test {
 protected:
  void SetUp() override { codepage::OverrideAnsi(1252); }
  void TearDown() override { codepage::OverrideAnsi(0); }
};

// 1. Texts and names given by the program, and file names, are UTF-8.
TEST_F(MailTextWithoutLoss, ProgramTextAndFileNamesAreUtf8) {
  TMimePart part;
  EXPECT_EQ(part.TargetCharset(), C::UTF_8);
  EXPECT_EQ(TMessageHeader().CharsetCode, C::UTF_8);

  namespace fs = std::filesystem;
  const fs::path dir =
      fs::temp_directory_path() / ("kurno-fidelity-" + std::to_string(std::random_device{}()));
  ASSERT_TRUE(fs::create_directory(dir));
  // The name is handed over as the program holds it: UTF-8.
  const fs::path file = dir / fs::path(u8"relat\u00F3rio a\u00E7\u00E3o.pdf");
  std::ofstream(file, std::ios::binary) << "%PDF-1.4";
  const std::u8string name = file.u8string();
  const std::string path(name.begin(), name.end());
  TMimeMessage message;
  TMimePart* attached = message.AddPartBinaryFromFile(path, nullptr);
  fs::remove_all(dir);
  ASSERT_NE(attached, nullptr);
  EXPECT_EQ(
      Lines(attached->Headers()),
      (std::vector<std::string>{
          "Content-type: application/PDF; name=\"=?ISO-8859-1?Q?relat=F3rio_a=E7=E3o.pdf?=\"",
          "Content-Transfer-Encoding: Base64",
          "Content-Disposition: attachment; "
          "FileName=\"=?ISO-8859-1?Q?relat=F3rio_a=E7=E3o.pdf?=\"",
          "Content-Description: =?ISO-8859-1?Q?Attached_file=3A_relat=F3rio_a=E7=E3o.pdf?="}));
}

// 2. Header words: UTF-8 when no preferred charset carries the whole text.
struct WordCase {
  const char* name;
  std::string text;  // UTF-8
  std::string encoded;
};
void PrintTo(const WordCase& c, std::ostream* os) {
  *os << c.name;
}
class HeaderWordCharset : public ::testing::TestWithParam<WordCase> {};

TEST_P(HeaderWordCharset, EncodesWithoutLoss) {
  EXPECT_EQ(EncodeHeaderText(GetParam().text, C::UTF_8), GetParam().encoded);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HeaderWordCharset,
    ::testing::Values(
        WordCase{"emoji", "Promoção 🎉 só hoje 😀",
                 "=?UTF-8?Q?Promo=C3=A7=C3=A3o_=F0=9F=8E=89_s=C3=B3_?= "
                 "=?UTF-8?Q?hoje_=F0=9F=98=80?="},
        WordCase{"typographic quotes, dash, euro and ellipsis", "“Promoção” – preço 10 € …",
                 "=?UTF-8?Q?=E2=80=9CPromo=C3=A7=C3=A3o=E2=80=9D_?= "
                 "=?UTF-8?Q?=E2=80=93_pre=C3=A7o_10_=E2=82=AC_?= =?UTF-8?Q?=E2=80=A6?="},
        WordCase{"carried by ISO-8859-1", "Preço", "=?ISO-8859-1?Q?Pre=E7o?="},
        WordCase{"carried by ISO-8859-5", "Привет", "=?ISO-8859-5?Q?=BF=E0=D8=D2=D5=E2?="}));

TEST_F(MailTextWithoutLoss, TheWordCharsetIsCheckedOnTheWholeText) {
  struct Case {
    const char* name;
    std::string text;
    TMimeCharset expected;
  };
  const std::string kilobyte(1100, 'a');
  const Case cases[] = {
      {"Cyrillic after the first kilobyte", kilobyte + " Привет", C::ISO_8859_5},
      {"a euro sign after the first kilobyte", kilobyte + " ação 10 €", C::UTF_8},
      {"plain Portuguese", "ação", C::ISO_8859_1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseWordCharset(c.text, C::UTF_8), c.expected) << c.name;
  }
}

// 3. Text parts follow the same rule as header words.
TEST_F(MailTextWithoutLoss, TextPartsFallBackToUtf8) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::string contentType;
    std::vector<std::string> body;
  };
  const std::string portuguese = Repeat("Relatório de vendas do mês. ", 40);  // over 1 KB
  const Case cases[] = {
      {"emoji",
       {"Parabéns! 🎉😀"},
       "Content-type: text/plain; charset=UTF-8",
       {"=EF=BB=BFParab=C3=A9ns! =F0=9F=8E=89=F0=9F=98=80"}},
      {"Portuguese, then Japanese and Russian after the first kilobyte",
       {portuguese, "日本語", "Привет"},
       "Content-type: text/plain; charset=UTF-8",
       {}},
      {"Portuguese alone", {"Olá"}, "Content-type: text/plain; charset=ISO-8859-1", {"Ol=E1"}},
  };
  for (const auto& c : cases) {
    TMimeMessage message;
    TMimePart* part = message.AddPartText(c.lines, nullptr);
    EXPECT_EQ(HeaderLine(part->Headers(), "Content-type"), c.contentType) << c.name;
    const auto body = Lines(part->PartBody());
    if (!c.body.empty()) EXPECT_EQ(body, c.body) << c.name;
    // Whatever the charset, no character became "?".
    for (const auto& line : body) EXPECT_EQ(line.find('?'), std::string::npos) << c.name;
  }
}

// 4. File and stream attachments are bytes, whatever their type.
TEST_F(MailTextWithoutLoss, AttachmentsAreSentAsTheirBytes) {
  struct Case {
    const char* fileName;
    std::string content;
    std::string contentType;
  };
  const Case cases[] = {
      {"nota.txt", "Relatório: 10 € – ações\n",
       "Content-type: text/plain; charset=UTF-8; name=\"nota.txt\""},
      {"pagina.html", "<p>Preço: 10 €</p>\r\n",
       "Content-type: text/html; charset=UTF-8; name=\"pagina.html\""},
      // Not UTF-8: labelled with the code page files are written in.
      {"antigo.txt", "Pre\xE7o \x80 10\r\n",
       "Content-type: text/plain; charset=WINDOWS-1252; name=\"antigo.txt\""},
  };
  ASSERT_EQ(cases[0].content.size(), 31u);
  for (const auto& c : cases) {
    TMimeMessage message;
    TMimePart* part = message.AddPartBinary(c.content, c.fileName, nullptr);
    EXPECT_EQ(DecodedBody(*part), c.content) << c.fileName;
    EXPECT_EQ(HeaderLine(part->Headers(), "Content-type"), c.contentType) << c.fileName;
    std::istringstream stream(c.content);
    TMimePart* inline_ = message.AddPartHTMLBinary(stream, c.fileName, "<x@y>", nullptr);
    EXPECT_EQ(DecodedBody(*inline_), c.content) << c.fileName;
  }
}

// 5. Encoded words are cut between characters: none longer than 75, no
// header line over 998 octets, and each decodes on its own.
TEST_F(MailTextWithoutLoss, LongSubjectsAreCutIntoShortWords) {
  std::string japanese;
  for (int i = 0; i < 500; ++i) japanese += std::string("日本語の件名").substr((i % 6) * 3, 3);
  struct Case {
    const char* name;
    std::string subject;
    std::string firstWord;
    std::string wordStart;  // every word starts (after "?Q?") with this
    std::string wordEnd;    // and ends (before "?=") with this
  };
  const Case cases[] = {
      {"500 Japanese characters: ISO-2022-JP, back to ASCII in every word", japanese,
       "=?ISO-2022-JP?Q?=1B$BF|K=5C8l$N7oL=3EF|K=5C8l$N7oL=3EF|K=5C8l$N7o=1B=28B?=", "=1B$B",
       "=1B=28B"},
      {"emoji and Japanese without blanks: UTF-8, whole characters", Repeat("😀日本", 100),
       "=?UTF-8?Q?" + Repeat("=F0=9F=98=80=E6=97=A5=E6=9C=AC", 2) + "?=", "", ""},
      // Folding needs blanks: a plain run too long for one line is encoded.
      {"2000 letters without a blank", std::string(2000, 'a'),
       "=?ISO-8859-1?Q?" + std::string(58, 'a') + "?=", "", ""},
  };
  for (const auto& c : cases) {
    TMimeMessage message;
    message.Header().From = "a@x.br";
    message.Header().Subject = c.subject;
    message.AddPartText({"x"}, nullptr);
    message.EncodeMessage();
    std::string subject;
    bool inSubject = false;
    for (std::string_view line : message.Lines()) {
      EXPECT_LE(line.size(), 998u) << c.name;
      // A fold may come right after "Subject:".
      if (line.starts_with("Subject:")) {
        inSubject = true;
        subject = line.substr(8);
      } else if (inSubject && line.starts_with(" ")) {
        subject += line;
      } else {
        inSubject = false;
      }
    }
    subject.erase(0, 1);  // the blank after the colon
    ASSERT_TRUE(subject.starts_with(c.firstWord + " ")) << c.name << ": " << subject.substr(0, 90);
    size_t words = 0;
    for (size_t at = 0; at < subject.size();) {
      size_t end = subject.find(' ', at);
      if (end == std::string::npos) end = subject.size();
      const std::string word = subject.substr(at, end - at);
      EXPECT_LE(word.size(), 75u) << c.name;
      const std::string payload = word.substr(word.find("?Q?") + 3);
      EXPECT_TRUE(payload.starts_with(c.wordStart)) << word;
      EXPECT_TRUE(payload.ends_with(c.wordEnd + "?=")) << word;
      // The raw bytes of a UTF-8 word are whole characters.
      if (c.wordStart.empty()) {
        std::string bytes;
        for (size_t i = 0; i + 2 < payload.size(); ++i) {
          if (payload[i] == '=') {
            bytes.push_back(static_cast<char>(std::stoi(payload.substr(i + 1, 2), nullptr, 16)));
            i += 2;
          } else {
            bytes.push_back(payload[i]);
          }
        }
        EXPECT_TRUE(codepage::IsValidUtf8(bytes)) << word;
      }
      ++words;
      at = end + 1;
    }
    EXPECT_GT(words, 10u) << c.name;
  }
}

// 6. Display names as RFC 5322 reads them.
TEST_F(MailTextWithoutLoss, DisplayNamesAreReadWhole) {
  struct Case {
    std::string address;
    std::string name;
    std::string mail;
    std::string encoded;
  };
  const Case cases[] = {
      {"Zé \"Bigode\" Souza <ze@example.com>", "Zé \"Bigode\" Souza", "ze@example.com",
       "\"=?ISO-8859-1?Q?Z=E9_=22Bigode=22_Souza?=\" <ze@example.com>"},
      {"\"Maria \\\"Mia\\\" Ávila\" <maria@example.com>", "Maria \"Mia\" Ávila",
       "maria@example.com", "\"=?ISO-8859-1?Q?Maria_=22Mia=22_=C1vila?=\" <maria@example.com>"},
      {"\"Silva, <Ana>\" <ana@example.com>", "Silva, <Ana>", "ana@example.com",
       "\"=?ISO-8859-1?Q?Silva=2C_=3CAna=3E?=\" <ana@example.com>"},
      {"\"Fulano\" <fulano@x.br>", "Fulano", "fulano@x.br", "\"Fulano\" <fulano@x.br>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractEmailName(c.address), c.name) << c.address;
    EXPECT_EQ(ExtractEmailAddress(c.address), c.mail) << c.address;
    EXPECT_EQ(EncodeHeaderAddress(c.address, C::UTF_8), c.encoded) << c.address;
  }
}

// 7 and 8. Quoted-printable escapes a blank at the end of a line, and 7bit or
// 8bit content with a line over 998 octets is sent quoted-printable.
TEST_F(MailTextWithoutLoss, BodyLinesSurviveTransport) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    TMimeCharset charset;
    TMimeEncoding encoding;
    std::string cte;
    std::vector<std::string> body;  // the first lines of the body
  };
  const std::string cyrillic = Repeat("Привет ", 180);  // 1260 bytes in KOI8-R
  const Case cases[] = {
      {"trailing blank and tab",
       {"Total: 10  ", "tab\t", "meio  fim"},
       C::UTF_8,
       TMimeEncoding::ME_QUOTED_PRINTABLE,
       "Quoted-printable",
       {"=EF=BB=BFTotal: 10 =20", "tab=09", "meio  fim"}},
      {"a long KOI8-R 8bit line",
       {cyrillic},
       C::KOI8_R,
       TMimeEncoding::ME_8BIT,
       "Quoted-printable",
       // The cut falls before the "=" of the fifth word; the blank before it
       // is not at the end of the line.
       {Repeat("=F0=D2=C9=D7=C5=D4 ", 4) + "="}},
      {"a long 7bit line",
       {std::string(1000, 'a')},
       C::UTF_8,
       TMimeEncoding::ME_7BIT,
       "Quoted-printable",
       {std::string(78, 'a') + "="}},
      // The byte-order mark counts: 3 + 995 octets is exactly the limit.
      {"8bit within the limit stays 8bit",
       {std::string(995, 'a')},
       C::UTF_8,
       TMimeEncoding::ME_8BIT,
       "8bit",
       {"\xEF\xBB\xBF" + std::string(995, 'a')}},
  };
  for (const auto& c : cases) {
    TMimeMessage message;
    TMimePart* part = message.AddPartTextEx(c.lines, nullptr, c.charset, false, c.encoding);
    EXPECT_EQ(HeaderLine(part->Headers(), "Content-Transfer-Encoding"),
              "Content-Transfer-Encoding: " + c.cte)
        << c.name;
    const auto body = Lines(part->PartBody());
    ASSERT_GE(body.size(), c.body.size()) << c.name;
    for (size_t i = 0; i < c.body.size(); ++i) EXPECT_EQ(body[i], c.body[i]) << c.name << i;
    for (const auto& line : body) EXPECT_LE(line.size(), 998u + 3u) << c.name;
  }
}

// 9 and 10. No raw 8-bit bytes in headers the composer writes, and a line
// break in a header text becomes a blank before encoding.
TEST_F(MailTextWithoutLoss, HeaderTextsStayOnTheirLine) {
  TMimeMessage message;
  TMessageHeader& h = message.Header();
  h.From = "Fulano\r\nBcc: evil@x.com <fulano@x.br>";
  h.ToList = {"ze@x.br\r\nBcc: evil@x.com"};
  h.Subject = "Olá\r\nBcc: evil@x.com";
  h.Organization = "ACME\nLtda";
  h.Date = {2025, 3, 7, 9, 5, 3};
  TMimePart* root = message.AddPartMultipart("mixed", nullptr);
  message.AddPartBinary(std::string("x"), "relatório.pdf", root);
  message.EncodeMessage();
  const TMimeLines& lines = message.Lines();
  EXPECT_EQ(HeaderLine(lines, "From: "),
            "From: \"=?ISO-8859-1?Q?Fulano_Bcc=3A_evil=40x.com?=\" <fulano@x.br>");
  EXPECT_EQ(HeaderLine(lines, "To: "), "To: ze@x.br Bcc: evil@x.com");
  EXPECT_EQ(HeaderLine(lines, "Subject: "), "Subject: =?ISO-8859-1?Q?Ol=E1_Bcc=3A_evil=40x.com?=");
  EXPECT_EQ(HeaderLine(lines, "Organization: "), "Organization: ACME Ltda");
  EXPECT_EQ(HeaderLine(lines, "Content-Description: =?"),
            "Content-Description: =?ISO-8859-1?Q?Attached_file=3A_relat=F3rio.pdf?=");
  for (std::string_view line : lines) {
    EXPECT_FALSE(line.starts_with("Bcc")) << line;
  }
  // Above the body no line holds a raw 8-bit byte.
  for (std::string_view line : lines) {
    if (line.empty()) break;
    EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char ch) {
      return static_cast<unsigned char>(ch) >= 0x80;
    })) << line;
  }
}

}  // namespace
}  // namespace kurno::mime
