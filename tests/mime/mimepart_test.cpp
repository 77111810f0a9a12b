/*
 * Unit tests for TMimePart and its free helpers. They cover the default and cleared state, how the
 * text setters derive enum codes, the sub-part tree, the extension table, body encoding into
 * PartBody, header writing and folding, composing a tree into Lines, and boundary generation. The
 * tests drive a part in a fixed order: set type, encoding and charset, fill DecodedLines, call
 * EncodePart for the body and EncodePartHeader for Headers, then ComposeParts on the parent to
 * join them. Each expectation compares whole line vectors, so any change in order or wording shows
 * up.
 */
#include "mail/mime/mimepart.h"

#include <gtest/gtest.h>

#include <cctype>

#include "support/fake_clock.h"

namespace kurno::mime {
namespace {

// Turns the line container into a vector so EXPECT_EQ can compare whole outputs and print the
// difference.
std::vector<std::string> Lines(const TMimeLines& lines) {
  return lines.ToVector();
}

// Checks a fresh part's defaults. It then changes every field Clear resets, plus three it keeps,
// and checks Clear puts back only the former.
TEST(MimePart, CreateAndClearGiveTheDocumentedState) {
  TMimePart part;
  EXPECT_EQ(part.PrimaryCode(), TMimePrimary::MP_TEXT);
  EXPECT_EQ(part.EncodingCode(), TMimeEncoding::ME_7BIT);
  EXPECT_EQ(part.CharsetCode(), TMimeCharset::ISO_8859_1);
  EXPECT_EQ(part.TargetCharset(), kProgramCharset);
  EXPECT_EQ(part.DefaultCharset(), CharsetName(SystemCharset()));
  EXPECT_EQ(part.MaxLineLength(), 78);
  EXPECT_EQ(part.MaxSubLevel(), -1);
  EXPECT_TRUE(part.ConvertCharset());

  part.SetPrimary("image");
  part.SetEncoding("base64");
  part.SetCharset("utf-8");
  part.SetTargetCharset(TMimeCharset::UTF_8);
  part.SetDescription("d");
  part.SetConvertCharset(false);
  part.SetMaxLineLength(60);
  part.SetDefaultCharset("UTF-8");
  part.DecodedLines() = "content";
  part.Lines().Add("kept");
  part.AddSubPart();
  part.Clear();
  // After Clear the primary text is empty yet its code is MP_TEXT, so the code is reset on its own
  // rather than derived again from the empty text, which would give MP_BINARY as the next test
  // shows.
  EXPECT_EQ(part.Primary(), "");
  EXPECT_EQ(part.PrimaryCode(), TMimePrimary::MP_TEXT);
  EXPECT_EQ(part.EncodingCode(), TMimeEncoding::ME_7BIT);
  EXPECT_EQ(part.Charset(), "");
  EXPECT_EQ(part.CharsetCode(), TMimeCharset::ISO_8859_1);
  EXPECT_EQ(part.TargetCharset(), kProgramCharset);
  EXPECT_EQ(part.Description(), "");
  EXPECT_TRUE(part.ConvertCharset());
  EXPECT_TRUE(part.DecodedLines().empty());
  EXPECT_EQ(part.GetSubPartCount(), 0);
  // Clear leaves these alone.
  EXPECT_EQ(part.MaxLineLength(), 60);
  EXPECT_EQ(part.DefaultCharset(), "UTF-8");
  // Lines got one entry before Clear and still has it, so Clear does not empty the composed
  // output.
  EXPECT_EQ(part.Lines().Count(), 1u);
}

// Each setter keeps the text as given and derives the code from a case-insensitive prefix, so
// "TEXTUAL" still gives MP_TEXT, while a leading blank or an empty text falls through to
// MP_BINARY.
TEST(MimePart, SettersDeriveTheCodesFromThePrefix) {
  const std::pair<const char*, TMimePrimary> primaries[] = {
      {"text", TMimePrimary::MP_TEXT},       {"Text", TMimePrimary::MP_TEXT},
      {"TEXTUAL", TMimePrimary::MP_TEXT},    {"Multipart", TMimePrimary::MP_MULTIPART},
      {"message", TMimePrimary::MP_MESSAGE}, {"application", TMimePrimary::MP_BINARY},
      {"image", TMimePrimary::MP_BINARY},    {"", TMimePrimary::MP_BINARY},
      {" text", TMimePrimary::MP_BINARY},
  };
  for (const auto& [text, code] : primaries) {
    TMimePart part;
    part.SetPrimary(text);
    EXPECT_EQ(part.Primary(), text);
    EXPECT_EQ(part.PrimaryCode(), code) << text;
  }
  const std::pair<const char*, TMimeEncoding> encodings[] = {
      {"8bit", TMimeEncoding::ME_8BIT},
      {"quoted-printable", TMimeEncoding::ME_QUOTED_PRINTABLE},
      {"Quoted-Printable", TMimeEncoding::ME_QUOTED_PRINTABLE},
      {"base64", TMimeEncoding::ME_BASE64},
      {"BASE64", TMimeEncoding::ME_BASE64},
      {"x-uu", TMimeEncoding::ME_UU},
      {"X-XX", TMimeEncoding::ME_XX},
      {"7bit", TMimeEncoding::ME_7BIT},
      {"binary", TMimeEncoding::ME_7BIT},
      {"", TMimeEncoding::ME_7BIT},
  };
  for (const auto& [text, code] : encodings) {
    TMimePart part;
    // Every case starts from Base64, so a text that maps to ME_7BIT proves the code was replaced
    // rather than left over; "binary" and "" both end at ME_7BIT.
    part.SetEncoding(EncodingText(TMimeEncoding::ME_BASE64));
    part.SetEncoding(text);
    EXPECT_EQ(part.EncodingCode(), code) << text;
  }
  TMimePart part;
  part.SetCharset("utf8");
  EXPECT_EQ(part.CharsetCode(), TMimeCharset::UTF_8);
  // An empty charset is ignored: both the text "utf8" and its UTF_8 code stay, unlike SetPrimary,
  // which accepts an empty text.
  part.SetCharset("");
  EXPECT_EQ(part.Charset(), "utf8");
  EXPECT_EQ(part.CharsetCode(), TMimeCharset::UTF_8);
}

// Sub-parts copy the parent's default charset and maximum level and sit one level deeper. Indexes
// outside 0..count-1 give nullptr from GetSubPart and are ignored by DeleteSubPart.
TEST(MimePart, SubPartsInheritAndOutOfRangeIndexesDoNothing) {
  TMimePart root;
  root.SetDefaultCharset("UTF-8");
  root.SetMaxSubLevel(2);
  TMimePart* a = root.AddSubPart();
  TMimePart* b = root.AddSubPart();
  EXPECT_EQ(a->SubLevel(), 1);
  EXPECT_EQ(a->MaxSubLevel(), 2);
  EXPECT_EQ(a->DefaultCharset(), "UTF-8");
  EXPECT_TRUE(root.CanSubPart());
  EXPECT_TRUE(a->CanSubPart());
  // The grandchild is at level 2, equal to MaxSubLevel, so it cannot take children, while level 1
  // still can.
  EXPECT_FALSE(a->AddSubPart()->CanSubPart());
  EXPECT_EQ(root.GetSubPartCount(), 2);
  EXPECT_EQ(root.GetSubPart(1), b);
  EXPECT_EQ(root.GetSubPart(2), nullptr);
  EXPECT_EQ(root.GetSubPart(-1), nullptr);
  root.DeleteSubPart(2);
  EXPECT_EQ(root.GetSubPartCount(), 2);
  root.DeleteSubPart(0);
  // Deleting index 0 shifts b down into that slot.
  EXPECT_EQ(root.GetSubPart(0), b);
  root.ClearSubParts();
  EXPECT_EQ(root.GetSubPartCount(), 0);
}

// Starts each case from the secondary text "old" to show both type texts are replaced. A name
// without a dot is matched whole ("PDF"). Otherwise only the text after the last dot counts:
// "backup.tar.gz" matches "gz", a trailing dot leaves nothing to match, and a dot before a
// backslash is not used. Matching ignores case, the table's own spelling such as "PDF" or "JPEG"
// is written, and anything unmatched becomes application/octet-stream.
TEST(MimePart, MimeTypeFromExtUsesTheTable) {
  struct Case {
    const char* name;
    const char* primary;
    const char* secondary;
  };
  const Case cases[] = {
      {"cobranca.pdf", "application", "PDF"},
      {"FOTO.JPG", "image", "JPEG"},
      {"foto.jpeg", "image", "JPEG"},
      {"PDF", "application", "PDF"},
      {"backup.tar.gz", "application", "x-gzip"},
      {"planilha.xlsx", "application", "vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"pagina.shtml", "text", "html"},
      {"doc.Doc", "application", "MSWord"},
      {"arquivo.7z", "application", "x-7z-compressed"},
      {"cert.crt", "application", "x-x509-ca-cert"},
      {"logo.png", "image", "PNG"},
      {"som.mp3", "audio", "mpeg"},
      {"nota.xml", "text", "xml"},
      {"arquivo.desconhecido", "application", "octet-stream"},
      {"C:\\pasta.pdf\\arquivo", "application", "octet-stream"},
      {"", "application", "octet-stream"},
      {"semponto.", "application", "octet-stream"},
  };
  for (const auto& c : cases) {
    TMimePart part;
    part.SetSecondary("old");
    part.MimeTypeFromExt(c.name);
    EXPECT_EQ(part.Primary(), c.primary) << c.name;
    EXPECT_EQ(part.Secondary(), c.secondary) << c.name;
  }
  TMimePart part;
  part.MimeTypeFromExt("a.html");
  // The code is derived together with the texts, so html gives MP_TEXT and a later zip gives
  // MP_BINARY.
  EXPECT_EQ(part.PrimaryCode(), TMimePrimary::MP_TEXT);
  part.MimeTypeFromExt("a.zip");
  EXPECT_EQ(part.PrimaryCode(), TMimePrimary::MP_BINARY);
}

// A leaf part ready for EncodePart.
struct BodyCase {
  const char* name;
  const char* primary;
  TMimeEncoding encoding;
  // Charset DecodedLines is held in; with convert set the content is converted from it to charset
  // before encoding.
  TMimeCharset target;
  // Charset the encoded body is written in.
  TMimeCharset charset;
  bool convert;
  std::string content;
  // Expected PartBody lines, without their line terminators.
  std::vector<std::string> body;
};

std::string Repeat(char c, size_t n) {
  return std::string(n, c);
}

// The quoted-printable cases use the default limit of 78 letters before a soft break "=", so a
// line may reach 79 characters. For example, 100 letters become 78 plus "=" and then 22, while 77
// or 78 letters stay whole. An escape triplet that would straddle the limit moves whole to the
// next line. When a cut is needed and a blank lies before the limit, the cut goes just before the
// blank, which then starts the next line.
std::vector<BodyCase> BodyCases() {
  // In the first three cases UTF-8 quoted-printable output begins with the escaped byte-order
  // mark, 7bit text keeps its bytes unmarked even with convert set, and converting from an
  // ISO-8859-1 target to UTF-8 gives the same output as the first case.
  const auto L1 = TMimeCharset::ISO_8859_1;
  const auto U8 = TMimeCharset::UTF_8;
  const auto QP = TMimeEncoding::ME_QUOTED_PRINTABLE;
  // Text bodies split at CR LF, CR or LF, keep empty lines and add no line for a final terminator.
  // "=" and tab are always escaped, but a blank only at the end of a line. Binary quoted-printable
  // escapes CR, LF and NUL as data and ends with a soft break. Base64 wraps 100 bytes (136
  // characters) into 72 plus 64, and empty content gives no lines at all.
  return {
      {"utf8 quoted-printable gets the byte-order mark",
       "text",
       QP,
       U8,
       U8,
       true,
       "Olá",
       {"=EF=BB=BFOl=C3=A1"}},
      {"7bit is neither converted nor marked",
       "text",
       TMimeEncoding::ME_7BIT,
       L1,
       U8,
       true,
       "Olá\r\nTchau\r\n",
       {"Olá", "Tchau"}},
      {"converted from the target charset",
       "text",
       QP,
       L1,
       U8,
       true,
       "Ol\xE1",
       {"=EF=BB=BFOl=C3=A1"}},
      {"100 letters cut at the limit",
       "text",
       QP,
       L1,
       L1,
       true,
       Repeat('a', 100),
       {Repeat('a', 78) + "=", Repeat('a', 22)}},
      {"77 letters fit on one line", "text", QP, L1, L1, true, Repeat('a', 77), {Repeat('a', 77)}},
      {"78 letters end without a soft break",
       "text",
       QP,
       L1,
       L1,
       true,
       Repeat('a', 78),
       {Repeat('a', 78)}},
      {"a triplet at the 77th character moves whole",
       "text",
       QP,
       L1,
       L1,
       true,
       Repeat('a', 76) + "\xE9" + Repeat('b', 30),
       {Repeat('a', 76) + "=", "=E9" + Repeat('b', 30)}},
      {"a cut before a blank carries it over",
       "text",
       QP,
       L1,
       L1,
       true,
       Repeat('a', 70) + " " + Repeat('b', 20),
       {Repeat('a', 70) + "=", " " + Repeat('b', 20)}},
      {"an accent first cuts before its second escape",
       "text",
       QP,
       U8,
       U8,
       false,
       "ã" + Repeat('a', 100),
       {"=C3=", "=A3" + Repeat('a', 75) + "=", Repeat('a', 25)}},
      {"lines end at CR LF, CR or LF and empty lines stay",
       "text",
       QP,
       L1,
       L1,
       true,
       "a\r\nb\rc\nd\r\n\r\ne\r\n",
       {"a", "b", "c", "d", "", "e"}},
      {"equals sign and tab are escaped, a blank only at the end of a line",
       "text",
       QP,
       L1,
       L1,
       true,
       "x=1\ty  ",
       {"x=3D1=09y =20"}},
      {"binary quoted-printable keeps its line breaks as data",
       "application",
       QP,
       L1,
       L1,
       true,
       std::string("a\r\nb\0", 5),
       {"a=0D=0Ab=00="}},
      {"100 bytes of Base64",
       "application",
       TMimeEncoding::ME_BASE64,
       L1,
       L1,
       true,
       Repeat('\xFF', 100),
       {Repeat('/', 72), Repeat('/', 60) + "/w=="}},
      {"uu becomes Base64", "application", TMimeEncoding::ME_UU, L1, L1, true, "foo", {"Zm9v"}},
      {"binary 7bit is one line",
       "application",
       TMimeEncoding::ME_7BIT,
       L1,
       L1,
       true,
       std::string("a\nb", 3),
       {std::string("a\nb", 3)}},
      {"an empty line is one empty quoted-printable line",
       "text",
       QP,
       L1,
       L1,
       true,
       "a\r\n\r\n\r\nb",
       {"a", "", "", "b"}},
      {"a multipart body is split into lines", "multipart", QP, L1, L1, true, "x\r\ny", {"x", "y"}},
      {"an empty text gives no lines", "text", TMimeEncoding::ME_BASE64, L1, L1, true, "", {}},
  };
}

// Each BodyCase goes through the public setters, with the encoding given as text through
// EncodingText so SetEncoding derives the code. The resulting PartBody is then compared line by
// line.
TEST(MimePart, EncodePartBuildsTheBodyLines) {
  for (const auto& c : BodyCases()) {
    TMimePart part;
    part.SetPrimary(c.primary);
    part.SetEncoding(EncodingText(c.encoding));
    part.SetTargetCharset(c.target);
    part.SetCharsetCode(c.charset);
    part.SetConvertCharset(c.convert);
    part.DecodedLines() = c.content;
    part.EncodePart();
    EXPECT_EQ(Lines(part.PartBody()), c.body) << c.name;
    part.EncodePart();  // encoding again rebuilds rather than appends
    EXPECT_EQ(Lines(part.PartBody()), c.body) << c.name;
  }
}

// EncodePart does not keep the ME_XX request: both the code and the encoding text become Base64,
// as the uu case above also shows.
TEST(MimePart, UuEncodingIsSwitchedToBase64) {
  TMimePart part;
  part.SetPrimary("application");
  part.SetEncoding("x-xx");
  part.EncodePart();
  EXPECT_EQ(part.EncodingCode(), TMimeEncoding::ME_BASE64);
  EXPECT_EQ(part.Encoding(), "base64");
}

// The headers come in a fixed order: type with charset, transfer encoding, ID, disposition,
// description. The disposition is lower-cased, the encoding is spelled "Quoted-printable", and
// CP1252 is named WINDOWS-1252. The non-ASCII description becomes a Q encoded word with its colon
// and blank escaped.
TEST(MimePart, EncodePartHeaderWritesTheHeadersInTheirOrder) {
  TMimePart part;
  part.SetPrimary("text");
  part.SetSecondary("plain");
  part.SetEncoding("quoted-printable");
  part.SetCharsetCode(TMimeCharset::CP1252);
  part.SetContentID("<id1@x>");
  part.SetDisposition("INLINE");
  part.SetDescription("Descrição: raw");
  part.EncodePartHeader();
  EXPECT_EQ(
      Lines(part.Headers()),
      (std::vector<std::string>{"Content-type: text/plain; charset=WINDOWS-1252",
                                "Content-Transfer-Encoding: Quoted-printable",
                                "Content-ID: <id1@x>", "Content-Disposition: inline",
                                "Content-Description: =?ISO-8859-1?Q?Descri=E7=E3o=3A_raw?="}));
}

// Multipart gets the boundary parameter, and neither multipart nor message gets a
// transfer-encoding line. Binary types get no charset, and text names one even for 7bit. With no
// secondary set, the defaults are mixed, rfc822, octet-stream and plain.
TEST(MimePart, EncodePartHeaderByClass) {
  struct Case {
    const char* primary;
    TMimeEncoding encoding;
    std::vector<std::string> headers;
  };
  const Case cases[] = {
      {"Multipart", TMimeEncoding::ME_7BIT, {"Content-type: Multipart/mixed; boundary=\"b1\""}},
      {"message", TMimeEncoding::ME_7BIT, {"Content-type: message/rfc822"}},
      {"application",
       TMimeEncoding::ME_BASE64,
       {"Content-type: application/octet-stream", "Content-Transfer-Encoding: Base64"}},
      {"text",
       TMimeEncoding::ME_8BIT,
       {"Content-type: text/plain; charset=ISO-8859-1", "Content-Transfer-Encoding: 8bit"}},
      {"text",
       TMimeEncoding::ME_7BIT,
       {"Content-type: text/plain; charset=ISO-8859-1", "Content-Transfer-Encoding: 7bit"}},
  };
  for (const auto& c : cases) {
    TMimePart part;
    part.SetPrimary(c.primary);
    part.SetEncoding(EncodingText(c.encoding));
    part.SetBoundary("b1");
    part.EncodePartHeader();
    EXPECT_EQ(Lines(part.Headers()), c.headers) << c.primary;
  }
}

// A non-ASCII file name becomes a Q encoded word inside the quotes, both in the type's name
// parameter and in the disposition's FileName parameter. Index 2 is the disposition because index
// 1 holds the transfer encoding.
TEST(MimePart, AccentedFileNamesBecomeEncodedWordsInQuotes) {
  TMimePart part;
  part.SetTargetCharset(TMimeCharset::CP1252);
  part.MimeTypeFromExt(
      "cobran\xE7"
      "a.pdf");
  part.SetFileName(
      "cobran\xE7"
      "a.pdf");
  part.SetDisposition("attachment");
  part.SetEncoding("base64");
  part.EncodePartHeader();
  EXPECT_EQ(part.Headers()[0],
            "Content-type: application/PDF; name=\"=?ISO-8859-1?Q?cobran=E7a.pdf?=\"");
  EXPECT_EQ(part.Headers()[2],
            "Content-Disposition: attachment; FileName=\"=?ISO-8859-1?Q?cobran=E7a.pdf?=\"");
}

// With a limit of 78, FoldHeaderLine breaks after a semicolon or comma, or before the last blank
// that keeps the piece within the limit, and starts each continuation with that blank. A word
// longer than the limit stays whole on its own line, and a line with no blank is left as one. Each
// CR and LF becomes a blank, so the embedded "Bcc:" stays inside the same line. Empty input gives
// no lines.
TEST(MimePart, HeaderLinesAreFolded) {
  struct Case {
    const char* name;
    std::string line;
    std::vector<std::string> folded;
  };
  const std::string a60 = Repeat('a', 60);
  const Case cases[] = {
      {"short", "Content-type: text/plain", {"Content-type: text/plain"}},
      {"after the semicolon",
       "Content-type: " + a60 + "; name=\"" + Repeat('n', 20) + "\"",
       {"Content-type: " + a60 + ";", " name=\"" + Repeat('n', 20) + "\""}},
      {"after the comma",
       "To: " + a60 + "@x.br, " + Repeat('b', 20) + "@x.br",
       {"To: " + a60 + "@x.br,", " " + Repeat('b', 20) + "@x.br"}},
      {"before the last blank",
       "Subject: " + a60 + " bb " + Repeat('c', 30),
       {"Subject: " + a60 + " bb", " " + Repeat('c', 30)}},
      {"a long word stays whole",
       "Subject: " + Repeat('x', 100) + " end",
       {"Subject:", " " + Repeat('x', 100), " end"}},
      {"no blank at all", Repeat('y', 120), {Repeat('y', 120)}},
      {"line breaks inside become blanks", "X-Test: a\r\nBcc: evil@x", {"X-Test: a  Bcc: evil@x"}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) {
    TMimeLines out;
    FoldHeaderLine(out, c.line, 78);
    EXPECT_EQ(Lines(out), c.folded) << c.name;
  }
}

// ComposeParts writes the part's Headers, a blank line and PrePart. Then, for each sub-part, it
// writes "--" plus the boundary and that sub-part's headers, a blank line and body. It ends with
// the boundary followed by "--", so each sub-part must be encoded first.
TEST(MimePart, ComposePartsWritesBoundariesAndSubParts) {
  TMimePart root;
  root.SetPrimary("Multipart");
  root.SetSecondary("mixed");
  root.SetBoundary("BOUND");
  root.EncodePartHeader();
  root.PrePart().Add("This is a multi-part message.");
  for (const char* text : {"one", "two"}) {
    TMimePart* sub = root.AddSubPart();
    sub->SetPrimary("text");
    sub->SetEncoding("7bit");
    sub->DecodedLines() = text;
    sub->EncodePart();
    sub->EncodePartHeader();
  }
  root.ComposeParts();
  const std::vector<std::string> expected = {
      "Content-type: Multipart/mixed; boundary=\"BOUND\"",
      "",
      "This is a multi-part message.",
      "--BOUND",
      "Content-type: text/plain; charset=ISO-8859-1",
      "Content-Transfer-Encoding: 7bit",
      "",
      "one",
      "--BOUND",
      "Content-type: text/plain; charset=ISO-8859-1",
      "Content-Transfer-Encoding: 7bit",
      "",
      "two",
      "--BOUND--",
  };
  EXPECT_EQ(Lines(root.Lines()), expected);
  // Composing again gives the same lines.
  root.ComposeParts();
  EXPECT_EQ(Lines(root.Lines()), expected);
}

// A message part puts its sub-part right after the blank line, with no boundary lines, and the
// inner part's default 7bit still yields a transfer-encoding line.
TEST(MimePart, MessagePartsComposeTheirFirstSubPart) {
  TMimePart root;
  root.SetPrimary("message");
  root.EncodePartHeader();
  TMimePart* inner = root.AddSubPart();
  inner->SetPrimary("text");
  inner->DecodedLines() = "hi";
  inner->EncodePart();
  inner->EncodePartHeader();
  root.ComposeParts();
  EXPECT_EQ(Lines(root.Lines()),
            (std::vector<std::string>{"Content-type: message/rfc822", "",
                                      "Content-type: text/plain; charset=ISO-8859-1",
                                      "Content-Transfer-Encoding: 7bit", "", "hi"}));
}

// Outside input at its worst: nothing may crash, and the output keeps its form.
TEST(MimePart, BadInputKeepsItsForm) {
  // A line of ten megabytes without a break.
  TMimePart big;
  big.SetPrimary("text");
  big.SetEncoding("quoted-printable");
  big.SetTargetCharset(TMimeCharset::ISO_8859_1);
  big.DecodedLines() = Repeat('a', 10'000'000);
  big.EncodePart();
  // (10,000,000 + 77) / 78 is the ceiling of ten million over 78, 128,206 lines; each is at most
  // 78 letters plus the soft break.
  ASSERT_EQ(big.PartBody().Count(), (10'000'000 + 77) / 78);
  for (std::string_view line : big.PartBody()) ASSERT_LE(line.size(), 79u);

  // Binary content full of NUL and CR bytes, in quoted-printable.
  TMimePart nul;
  nul.SetPrimary("application");
  nul.SetEncoding("quoted-printable");
  nul.DecodedLines() = std::string(5000, '\0') + std::string(5000, '\r');
  nul.EncodePart();
  for (std::string_view line : nul.PartBody()) {
    ASSERT_LE(line.size(), 79u);
    // Every NUL and CR is escaped, so no raw NUL, CR or LF reaches a body line.
    ASSERT_EQ(line.find_first_of(std::string("\0\r\n", 3)), std::string_view::npos);
  }

  // A header of a megabyte, words and a run without blanks, folded.
  std::string header = "Subject: ";
  // The header is 100,000 pieces of "palavra; " followed by a million 'z' that cannot be split.
  for (int i = 0; i < 100000; ++i) header += "palavra; ";
  header += Repeat('z', 1'000'000);
  TMimeLines folded;
  FoldHeaderLine(folded, header, 78);
  size_t total = 0;
  for (std::string_view line : folded) {
    total += line.size();
    if (line.size() >= 78) {
      // A line of 78 or more characters is allowed only as an unbreakable run, holding no blank
      // past its leading continuation blank.
      ASSERT_EQ(line.find(' ', 1), std::string_view::npos);
    }
  }
  // Folding moves each blank to the start of the continuation without dropping it, so the pieces
  // add up to the input length.
  EXPECT_EQ(total, header.size());
}

// Eight upper-case hex digits, "_", eight more, "_KurnoMail_boundary".
bool IsBoundary(const std::string& b) {
  const std::string tail = "_KurnoMail_boundary";
  // The length must be 17 plus the tail, with '_' at index 8 between two groups of eight digits.
  if (b.size() != 17 + tail.size() || b[8] != '_' || b.substr(17) != tail) return false;
  // Indexes 0–7 and 9–16 must be 0–9 or upper-case A–F, so lower-case hex fails.
  for (size_t i : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16}) {
    if (!std::isdigit(static_cast<unsigned char>(b[i])) && (b[i] < 'A' || b[i] > 'F')) return false;
  }
  return true;
}

// FakeClock fixes the time NewBoundary reads. Two calls at the same moment still differ, and the
// expected prefixes are one apart, so the second call waits for a later tick rather than reusing
// the first.
TEST(MimePart, NewBoundaryWaitsForTheNextTickAndDiffers) {
  FakeClock clock;
  clock.Sleep(41);
  const std::string first = NewBoundary(clock);
  const std::string second = NewBoundary(clock);
  EXPECT_TRUE(IsBoundary(first)) << first;
  EXPECT_TRUE(IsBoundary(second)) << second;
  EXPECT_EQ(first.substr(0, 9), "0000002A_");
  EXPECT_EQ(second.substr(0, 9), "0000002B_");
  EXPECT_TRUE(IsBoundary(NewBoundary()));
  // A 'G' in the second group fails the hex check.
  EXPECT_FALSE(IsBoundary("0000002A_0000002G_KurnoMail_boundary"));
}

}  // namespace
}  // namespace kurno::mime
