// A text part inside a multipart ends without its last line break: the CR LF
// before a boundary line belongs to the boundary (RFC 2046 section 5.1.1).
//
// Every message composed here is parsed back by Python's email package
// (policy default): the tree, content types, charsets, encodings, Content-IDs,
// dispositions and file names as composed, texts as written and attachments
// decoded to their original bytes.
#include "parseback.h"

#include <gtest/gtest.h>

#include <random>

#include "mail/mime/headerwords.h"
#include "mail/mime/mimemessage.h"
#include "platform/ascii.h"
#include "platform/codepage.h"

namespace kurno::mime {
namespace {

using testing::Md5Hex;
using testing::ParsedMessage;
using testing::ParsedPart;
using testing::ParseWithPython;

// Drops a CR only when an LF follows, so expected texts can be written with bare LF; a lone CR
// stays.
std::string Unix(std::string s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    out.push_back(s[i]);
  }
  return out;
}

// The mt19937 sequence depends only on the seed, so each call gives the same bytes and failures
// reproduce.
std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(gen() & 0xFF);
  return out;
}

// What a part must look like after parsing.
struct Expect {
  std::string path;
  std::string contentType;
  // Empty where the part has no charset parameter.
  std::string charset;
  std::string cte;
  std::string contentId;
  std::string disposition;
  std::string fileName;  // UTF-8
};

// Every field must match exactly, and defects must be empty, meaning Python's email package found
// nothing wrong. ASSERT_NE returns only from CheckPart, so the calling test goes on.
void CheckPart(const ParsedMessage& parsed, const Expect& e) {
  const ParsedPart* p = parsed.Part(e.path);
  ASSERT_NE(p, nullptr) << e.path;
  EXPECT_EQ(p->contentType, e.contentType) << e.path;
  EXPECT_EQ(p->charset, e.charset) << e.path;
  EXPECT_EQ(p->cte, e.cte) << e.path;
  EXPECT_EQ(p->contentId, e.contentId) << e.path;
  EXPECT_EQ(p->disposition, e.disposition) << e.path;
  EXPECT_EQ(p->fileName, e.fileName) << e.path;
  EXPECT_EQ(p->defects, "") << e.path;
}

// The system charset is Windows-1252 for every test here, whatever the
// environment says.
class MimeParseBack : public ::testing::Test {
 protected:
  void SetUp() override { codepage::OverrideAnsi(1252); }
  void TearDown() override { codepage::OverrideAnsi(0); }
};

// EncodeMessage must run before Lines() holds the message. A parser error fails the test, but the
// parts read so far are still returned.
ParsedMessage Compose(TMimeMessage& message) {
  message.EncodeMessage();
  ParsedMessage parsed = ParseWithPython(message.Lines().Text());
  EXPECT_EQ(parsed.error, "");
  return parsed;
}

// The tree is mixed holding related (HTML plus an inline PNG), a PDF and raw data, numbered in
// tree order as 0, 0.1, 0.1.1 and so on. The HTML comes back UTF-8 with a byte-order mark, and
// each payload must come back with the same MD5.
TEST_F(MimeParseBack, HtmlMessageWithPicturesAndAttachments) {
  TMimeMessage message;
  TMessageHeader& h = message.Header();
  h.CharsetCode = TMimeCharset::CP1252;
  h.From = "Loja S\xE3o Jo\xE3o <loja@exemplo.com.br>";
  h.ToList = {"Cliente Fulano <fulano@cliente.com.br>", "financeiro@cliente.com.br"};
  h.CCList = {"copia@exemplo.com.br"};
  h.Subject =
      "Cobran\xE7"
      "a da nota fiscal n\xBA 123 de mar\xE7o";
  h.XMailer = "KurnoMail 1.0";
  h.ReplyTo = "Respostas <resp@exemplo.com.br>";
  h.MessageID = "123.456@exemplo.com.br";

  const std::vector<std::string> html = {"<html><body>", "<p>Olá, segue a cobrança.</p>",
                                         "<img src=\"cid:logo@kurno\">", "</body></html>"};
  const std::string png = RandomBytes(5000, 1);
  const std::string pdf = "%PDF-1.4\r\n" + RandomBytes(70000, 2) + "\r\n%%EOF";
  // Data starts with NUL, CR and LF in mixed order, which a line-based encoding would alter;
  // Base64 must keep them.
  const std::string data = std::string("\0\r\n\r\0\n\0\0\r", 9) + RandomBytes(300, 3);

  TMimePart* root = message.AddPartMultipart("mixed", nullptr);
  TMimePart* related = message.AddPartMultipart("related", root);
  message.AddPartHTML(html, related);
  message.AddPartHTMLBinary(png, "logo.png", "<logo@kurno>", related);
  // A UTF-8 file name that must come back unchanged.
  message.AddPartBinary(pdf, "cobrança de março.pdf", root);
  message.AddPartBinary(data, "dados.bin", root);

  const ParsedMessage parsed = Compose(message);
  ASSERT_EQ(parsed.parts.size(), 6u);
  CheckPart(parsed, {"0", "multipart/mixed", "", "", "", "", ""});
  CheckPart(parsed, {"0.1", "multipart/related", "", "", "", "", ""});
  CheckPart(parsed, {"0.1.1", "text/html", "utf-8", "quoted-printable", "", "inline", ""});
  CheckPart(parsed, {"0.1.2", "image/png", "", "base64", "<logo@kurno>", "inline", "logo.png"});
  CheckPart(parsed,
            {"0.2", "application/pdf", "", "base64", "", "attachment", "cobrança de março.pdf"});
  CheckPart(parsed,
            {"0.3", "application/octet-stream", "", "base64", "", "attachment", "dados.bin"});

  EXPECT_EQ(Unix(parsed.Part("0.1.1")->text),
            "\xEF\xBB\xBF<html><body>\n<p>Olá, segue a cobrança.</p>\n"
            "<img src=\"cid:logo@kurno\">\n</body></html>");
  EXPECT_EQ(parsed.Part("0.1.2")->payloadMd5, Md5Hex(png));
  EXPECT_EQ(parsed.Part("0.2")->payloadMd5, Md5Hex(pdf));
  EXPECT_EQ(parsed.Part("0.2")->size, pdf.size());
  EXPECT_EQ(parsed.Part("0.3")->payloadMd5, Md5Hex(data));

  const auto& hd = parsed.headers;
  // The subject, given in CP1252 bytes, is read back as UTF-8 text.
  EXPECT_EQ(hd.at("subject"), "Cobrança da nota fiscal nº 123 de março");
  EXPECT_NE(hd.at("from").find("Loja São João"), std::string::npos) << hd.at("from");
  EXPECT_NE(hd.at("from").find("<loja@exemplo.com.br>"), std::string::npos);
  EXPECT_EQ(hd.at("to"), "Cliente Fulano <fulano@cliente.com.br>, financeiro@cliente.com.br");
  EXPECT_EQ(hd.at("cc"), "copia@exemplo.com.br");
  // Reply-To is written as the bare address, without its display name.
  EXPECT_EQ(hd.at("reply-to"), "resp@exemplo.com.br");
  EXPECT_EQ(hd.at("message-id"), "<123.456@exemplo.com.br>");
  EXPECT_EQ(hd.at("x-mailer"), "KurnoMail 1.0");
  // A Date header is present although none was set here.
  EXPECT_EQ(hd.count("date"), 1u);
}

// Code page 1252 Portuguese goes out as iso-8859-1. Under 65001 Russian gets iso-8859-5 while
// ASCII gets iso-8859-1, so the charset follows the text's characters. None of these is UTF-8, so
// no byte-order mark appears, and the 300-letter line survives soft breaks as one line.
TEST_F(MimeParseBack, SingleTextRootInTheChosenCharset) {
  struct Case {
    const char* name;
    int codePage;
    std::vector<std::string> lines;
    std::string charset;
    std::string utf8;
  };
  const std::string longLine = "Prezado cliente, " + std::string(300, 'x') + " fim";
  const Case cases[] = {
      {"Portuguese, code page 1252",
       1252,
       {"Olá, João!", "", "A nota = R$ 10,00\tok", longLine},
       "iso-8859-1",
       "Olá, João!\n\nA nota = R$ 10,00\tok\n" + longLine + "\n"},
      {"Russian in UTF-8", 65001, {"Привет, мир", "Строка"}, "iso-8859-5", "Привет, мир\nСтрока\n"},
      {"plain ASCII", 65001, {"hello"}, "iso-8859-1", "hello\n"},
  };
  for (const auto& c : cases) {
    TMimeMessage message;
    message.Header().From = "a@x.br";
    // A part's text is UTF-8 whatever the code page (which is for files).
    codepage::OverrideAnsi(c.codePage);
    message.AddPartText(c.lines, nullptr);
    const ParsedMessage parsed = Compose(message);
    ASSERT_EQ(parsed.parts.size(), 1u) << c.name;
    CheckPart(parsed, {"0", "text/plain", c.charset, "quoted-printable", "", "inline", ""});
    // The decoded text ends every line with a break, the last one included.
    EXPECT_EQ(Unix(parsed.parts[0].text), c.utf8) << c.name;
  }
}

// AddPartTextEx takes the charset and encoding as given; UTF-8 output starts with a byte-order
// mark unless raw is set.
TEST_F(MimeParseBack, TextPartsInEveryEncoding) {
  const std::vector<std::string> lines = {"Fatura de março", "Total: R$ 1.234,56"};
  struct Case {
    TMimeCharset charset;
    bool raw;
    TMimeEncoding encoding;
    std::string charsetName;
    std::string cte;
    std::string utf8;
  };
  const std::string bom = "\xEF\xBB\xBF";
  const Case cases[] = {
      {TMimeCharset::UTF_8, false, TMimeEncoding::ME_8BIT, "utf-8", "8bit",
       bom + "Fatura de março\nTotal: R$ 1.234,56"},
      // Base64 carries the last line break inside the data.
      {TMimeCharset::UTF_8, false, TMimeEncoding::ME_BASE64, "utf-8", "base64",
       bom + "Fatura de março\nTotal: R$ 1.234,56\n"},
      {TMimeCharset::ISO_8859_15, false, TMimeEncoding::ME_QUOTED_PRINTABLE, "iso-8859-15",
       "quoted-printable", "Fatura de março\nTotal: R$ 1.234,56"},
      // Raw: neither converted nor marked.
      {TMimeCharset::UTF_8, true, TMimeEncoding::ME_BASE64, "utf-8", "base64",
       "Fatura de março\nTotal: R$ 1.234,56\n"},
  };
  for (const auto& c : cases) {
    TMimeMessage message;
    message.Header().From = "a@x.br";
    TMimePart* root = message.AddPartMultipart("alternative", nullptr);
    message.AddPartTextEx(lines, root, c.charset, c.raw, c.encoding);
    const ParsedMessage parsed = Compose(message);
    ASSERT_EQ(parsed.parts.size(), 2u) << c.cte;
    CheckPart(parsed, {"0.1", "text/plain", c.charsetName, c.cte, "", "inline", ""});
    EXPECT_EQ(Unix(parsed.Part("0.1")->text), c.utf8) << c.cte;
  }
}

// A subject folded over several encoded words, a name over 300 characters, a one-megabyte random
// zip, an empty attachment and one of CRs, NULs and LFs must all decode to the same bytes and size
// without defects.
TEST_F(MimeParseBack, AwkwardAttachments) {
  TMimeMessage message;
  message.Header().From = "a@x.br";
  message.Header().CharsetCode = TMimeCharset::CP1252;
  // A subject long enough to be folded over several encoded words.
  std::string subject;
  std::string subjectUtf8;
  for (int i = 0; i < 12; ++i) {
    // Twelve copies joined by blanks, built side by side in the header charset and in UTF-8 for
    // the expected result.
    subject += std::string(i ? " " : "") + "Relat\xF3rio mensal de vendas";
    subjectUtf8 += std::string(i ? " " : "") + "Relatório mensal de vendas";
  }
  message.Header().Subject = subject;
  TMimePart* root = message.AddPartMultipart("mixed", nullptr);

  // 300 characters with accents (file names are UTF-8).
  std::string longName;
  while (longName.size() < 295) longName += "ação ";
  longName += "fim.pdf";
  // The loop stops at 295 bytes or more, and "fim.pdf" adds 7, so the name has at least 302 bytes.
  ASSERT_GE(longName.size(), 300u);
  struct Attachment {
    std::string name;
    std::string content;
    std::string contentType;
  };
  const Attachment attachments[] = {
      {longName, "x", "application/pdf"},
      {"aleatorio.zip", RandomBytes(1 << 20, 4), "application/zip"},
      {"vazio.txt", "", "text/plain"},
      {"quebras.dat", std::string(10000, '\r') + std::string(100, '\0') + "\n\n",
       "application/octet-stream"},
  };
  // Each type comes from the name's extension, so vazio.txt is text/plain.
  for (const auto& a : attachments) message.AddPartBinary(a.content, a.name, root);

  const ParsedMessage parsed = Compose(message);
  ASSERT_EQ(parsed.parts.size(), 5u);
  EXPECT_EQ(parsed.headers.at("subject"), subjectUtf8);
  for (size_t i = 0; i < std::size(attachments); ++i) {
    const auto& a = attachments[i];
    // The attachments are the root's children 0.1 to 0.4, in the order added.
    const ParsedPart* p = parsed.Part("0." + std::to_string(i + 1));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->contentType, a.contentType) << a.name;
    EXPECT_EQ(p->disposition, "attachment");
    EXPECT_EQ(p->payloadMd5, Md5Hex(a.content)) << a.name;
    EXPECT_EQ(p->size, a.content.size()) << a.name;
    EXPECT_EQ(p->defects, "") << a.name;
  }
  EXPECT_EQ(parsed.Part("0.1")->fileName, longName);
}

// Writes three files into a fresh directory and attaches them with the FromFile variants. It
// removes them right after composing and before any check, so no file is left behind when a check
// fails.
TEST_F(MimeParseBack, FilesFromDisk) {
  char dir[] = "/tmp/kurno-mime-files-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string folder = dir;
  const std::string bin = RandomBytes(20000, 5);
  const auto write = [](const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  };
  // The HTML file starts with a UTF-8 byte-order mark, which the parsed text keeps.
  write(folder + "/corpo.html", "\xEF\xBB\xBF<p>Pre\xC3\xA7o: \xE2\x82\xAC 5</p>\r\n");
  write(folder + "/texto.txt", "Linha \xE7\r\nOutra\r\n");  // ANSI (Windows-1252)
  write(folder + "/foto.JPG", bin);

  TMimeMessage message;
  message.Header().From = "a@x.br";
  TMimePart* root = message.AddPartMultipart("mixed", nullptr);
  message.AddPartHTMLFromFile(folder + "/corpo.html", root);
  message.AddPartTextFromFile(folder + "/texto.txt", root);
  message.AddPartHTMLBinaryFromFile(folder + "/foto.JPG", "<foto1>", root);
  // The same JPG goes in twice, inline with a Content-ID and as an attachment; both keep the file
  // name, and the upper-case extension still maps to image/jpeg.
  message.AddPartBinaryFromFile(folder + "/foto.JPG", root);
  const ParsedMessage parsed = Compose(message);
  for (const char* name : {"/corpo.html", "/texto.txt", "/foto.JPG"}) {
    std::remove((folder + name).c_str());
  }
  rmdir(dir);

  ASSERT_EQ(parsed.parts.size(), 5u);
  CheckPart(parsed, {"0.1", "text/html", "utf-8", "quoted-printable", "", "inline", ""});
  EXPECT_EQ(Unix(parsed.Part("0.1")->text), "\xEF\xBB\xBF<p>Preço: € 5</p>");
  // Under code page 1252 the ANSI file goes out as iso-8859-1.
  CheckPart(parsed, {"0.2", "text/plain", "iso-8859-1", "quoted-printable", "", "inline", ""});
  EXPECT_EQ(Unix(parsed.Part("0.2")->text), "Linha ç\nOutra");
  CheckPart(parsed, {"0.3", "image/jpeg", "", "base64", "<foto1>", "inline", "foto.JPG"});
  CheckPart(parsed, {"0.4", "image/jpeg", "", "base64", "", "attachment", "foto.JPG"});
  EXPECT_EQ(parsed.Part("0.3")->payloadMd5, Md5Hex(bin));
  EXPECT_EQ(parsed.Part("0.4")->payloadMd5, Md5Hex(bin));
}

// Texts users wrote that once lost characters or came apart on the way: each
// header, body and attachment reads back as the original text or bytes.
TEST_F(MimeParseBack, MailTextWithoutLoss) {
  std::string japanese;
  // Each 3-byte slice is one character of the six-character UTF-8 literal, so the subject cycles
  // through them for 500 characters.
  for (int i = 0; i < 500; ++i) japanese += std::string("日本語の件名").substr((i % 6) * 3, 3);
  std::string portuguese;
  while (portuguese.size() < 1100) portuguese += "Relatório de vendas do mês. ";
  std::string cyrillic;
  for (int i = 0; i < 180; ++i) cyrillic += "Привет ";
  // Removes the blank after the last word.
  cyrillic.pop_back();
  const std::string txt = "Relatório: 10 € – ações\n";
  const std::string html = "<p>Preço: 10 €</p>\r\n";
  const std::string pdf = "%PDF-1.4\r\n" + RandomBytes(3000, 7);
  struct Case {
    const char* name;
    std::string subject;
    std::string organization;
  };
  const Case cases[] = {
      {"emoji", "Promoção 🎉 só hoje 😀", "“Promoção” – preço 10 € …"},
      {"500 Japanese characters", japanese, "ACME"},
      {"a line break in the subject", "Olá\r\nBcc: evil@example.com", "ACME\nLtda"},
  };
  for (const auto& c : cases) {
    TMimeMessage message;
    TMessageHeader& h = message.Header();
    h.From = "Zé \"Bigode\" Souza <ze@example.com>";
    // The To list holds a quoted name with escaped quotes and an empty entry, which the to.*
    // results show skipped.
    h.ToList = {"\"Maria \\\"Mia\\\" Ávila\" <maria@example.com>", "", "ana@example.com"};
    h.Subject = c.subject;
    h.Organization = c.organization;
    TMimePart* root = message.AddPartMultipart("mixed", nullptr);
    message.AddPartText({"Parabéns! 🎉😀"}, root);
    message.AddPartText({portuguese, "日本語のテキスト", "Привет, мир"}, root);
    // 8bit is requested, yet the part is checked as quoted-printable, and its text comes back
    // without a byte-order mark.
    message.AddPartTextEx({cyrillic}, root, TMimeCharset::KOI8_R, false, TMimeEncoding::ME_8BIT);
    // Trailing blanks and a trailing tab must come back as written.
    message.AddPartTextEx({"Total: 10  ", "tab\t"}, root, TMimeCharset::ISO_8859_1, false,
                          TMimeEncoding::ME_QUOTED_PRINTABLE);
    message.AddPartBinary(txt, "nota.txt", root);
    message.AddPartBinary(html, "pagina.html", root);
    message.AddPartBinary(pdf, "relatório ação.pdf", root);

    const ParsedMessage parsed = Compose(message);
    // 998 is the RFC 5322 line limit; no header or body line may exceed it.
    for (std::string_view line : message.Lines()) EXPECT_LE(line.size(), 998u) << c.name;
    const auto& hd = parsed.headers;
    // A fold right after "Subject:" leaves its blank before the decoded text.
    EXPECT_EQ(ascii::Trim(hd.at("subject")), LineBreaksToBlanks(c.subject)) << c.name;
    EXPECT_EQ(hd.at("organization"), LineBreaksToBlanks(c.organization)) << c.name;
    // The line break in the subject must not start a header of its own, so no Bcc appears.
    EXPECT_EQ(hd.count("bcc"), 0u) << c.name;
    EXPECT_EQ(hd.at("from.names"), "Zé \"Bigode\" Souza") << c.name;
    EXPECT_EQ(hd.at("from.addresses"), "ze@example.com") << c.name;
    // The script joins names and addresses with '|'; the empty name belongs to the bare address.
    EXPECT_EQ(hd.at("to.names"), "Maria \"Mia\" Ávila|") << c.name;
    EXPECT_EQ(hd.at("to.addresses"), "maria@example.com|ana@example.com") << c.name;

    ASSERT_EQ(parsed.parts.size(), 8u) << c.name;
    CheckPart(parsed, {"0.1", "text/plain", "utf-8", "quoted-printable", "", "inline", ""});
    // No Unix call here, since this text has no line break.
    EXPECT_EQ(parsed.Part("0.1")->text, "\xEF\xBB\xBFParabéns! 🎉😀") << c.name;
    CheckPart(parsed, {"0.2", "text/plain", "utf-8", "quoted-printable", "", "inline", ""});
    EXPECT_EQ(Unix(parsed.Part("0.2")->text),
              "\xEF\xBB\xBF" + portuguese + "\n日本語のテキスト\nПривет, мир")
        << c.name;
    CheckPart(parsed, {"0.3", "text/plain", "koi8-r", "quoted-printable", "", "inline", ""});
    EXPECT_EQ(parsed.Part("0.3")->text, cyrillic) << c.name;
    CheckPart(parsed, {"0.4", "text/plain", "iso-8859-1", "quoted-printable", "", "inline", ""});
    EXPECT_EQ(Unix(parsed.Part("0.4")->text), "Total: 10  \ntab\t") << c.name;
    CheckPart(parsed, {"0.5", "text/plain", "utf-8", "base64", "", "attachment", "nota.txt"});
    EXPECT_EQ(parsed.Part("0.5")->payloadMd5, Md5Hex(txt)) << c.name;
    // 31 is the UTF-8 byte length of txt.
    EXPECT_EQ(parsed.Part("0.5")->size, 31u) << c.name;
    CheckPart(parsed, {"0.6", "text/html", "utf-8", "base64", "", "attachment", "pagina.html"});
    EXPECT_EQ(parsed.Part("0.6")->payloadMd5, Md5Hex(html)) << c.name;
    CheckPart(parsed,
              {"0.7", "application/pdf", "", "base64", "", "attachment", "relatório ação.pdf"});
    EXPECT_EQ(parsed.Part("0.7")->payloadMd5, Md5Hex(pdf)) << c.name;
  }
}

}  // namespace
}  // namespace kurno::mime
