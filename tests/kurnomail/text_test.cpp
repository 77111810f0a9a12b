// The pure pieces of KurnoMail: integers as the configuration writes them,
// the subject counter, the attachment field, the HTML body lines, the batch
// list, the mode words and the command line.
#include <gtest/gtest.h>

#include <ostream>

#include "mail/app/batch_list.h"
#include "mail/app/compose.h"
#include "mail/app/profile_integer.h"
#include "mail/app/startup.h"

namespace kurno::kurnomail {
namespace {

// A value of nullopt means ParseProfileInteger rejects the text.
struct IntegerCase {
  const char* text;
  std::optional<int32_t> value;
};
void PrintTo(const IntegerCase& c, std::ostream* os) {
  *os << '"' << c.text << '"';
}

class ProfileIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ProfileIntegerTest, Reads) {
  EXPECT_EQ(ParseProfileInteger(GetParam().text), GetParam().value);
}

// Leading blanks and a sign are allowed, trailing blanks are not. Hex comes as "0x", "0X" or "$",
// with digits in any case. A decimal value must fit int32, so "2147483648" fails, while
// "$FFFFFFFF" is taken as 32 bits and gives -1. "$100000000" needs 33 bits and fails, as do a
// prefix with no digits and exponent forms.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileIntegerTest,
    ::testing::Values(IntegerCase{"27", 27}, IntegerCase{"0x1B", 27}, IntegerCase{"0X1b", 27},
                      IntegerCase{"$1B", 27}, IntegerCase{"-5", -5}, IntegerCase{"+7", 7},
                      IntegerCase{"  12", 12}, IntegerCase{"12 ", std::nullopt},
                      IntegerCase{"yes", std::nullopt}, IntegerCase{"", std::nullopt},
                      IntegerCase{"0x", std::nullopt}, IntegerCase{"$", std::nullopt},
                      IntegerCase{"1e3", std::nullopt}, IntegerCase{"2147483647", INT32_MAX},
                      IntegerCase{"-2147483648", INT32_MIN},
                      IntegerCase{"2147483648", std::nullopt}, IntegerCase{"$FFFFFFFF", -1},
                      IntegerCase{"$100000000", std::nullopt},
                      IntegerCase{"99999999999999999999", std::nullopt}));

// before is a subject as typed; after is what one advance turns it into.
struct SubjectCase {
  const char* before;
  const char* after;
};
void PrintTo(const SubjectCase& c, std::ostream* os) {
  *os << '"' << c.before << '"';
}

class SubjectCounterTest : public ::testing::TestWithParam<SubjectCase> {};

TEST_P(SubjectCounterTest, Advances) {
  EXPECT_EQ(AdvanceSubjectCounter(GetParam().before), GetParam().after);
}

// The counter is what follows the first " - ". Its first five characters must parse as an integer,
// or the count restarts at 0, and the result is that number plus one. "Boleto - $10" reads 16 and
// gives 17. "A - 1 - 2" reads "1 - 2", which is not an integer, so it gives 1; "Fim - " also gives
// 1. A subject with no " - " stays as it is, and 99999 grows to six digits.
INSTANTIATE_TEST_SUITE_P(Cases, SubjectCounterTest,
                         ::testing::Values(SubjectCase{"Boleto - 3", "Boleto - 4"},
                                           SubjectCase{"Boleto - 0", "Boleto - 1"},
                                           // Not an integer as a whole: counts from 0.
                                           SubjectCase{"Pedido - Loja 5", "Pedido - 1"},
                                           // Five characters are read; the rest is dropped.
                                           SubjectCase{"Nota - 12345678", "Nota - 12346"},
                                           SubjectCase{"Sem contador", "Sem contador"},
                                           SubjectCase{"Fim - ", "Fim - 1"},
                                           // The first " - " counts.
                                           SubjectCase{"A - 1 - 2", "A - 1"},
                                           SubjectCase{"Boleto - $10", "Boleto - 17"},
                                           // Characters, not bytes: "çã" are two of the five.
                                           SubjectCase{"Cobrança - çã123", "Cobrança - 1"},
                                           SubjectCase{"Cobrança - 7 ✓", "Cobrança - 1"},
                                           SubjectCase{"Boleto - 99999", "Boleto - 100000"}));

// items are the paths in field order, with their quotes removed.
struct SplitCase {
  const char* field;
  std::vector<std::string> items;
};
void PrintTo(const SplitCase& c, std::ostream* os) {
  *os << '"' << c.field << '"';
}

class AttachmentSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(AttachmentSplitTest, Splits) {
  EXPECT_EQ(SplitAttachmentField(GetParam().field), GetParam().items);
}

// Pieces are split at ";" and at blanks, tabs included. A quoted path keeps its blanks, and ""
// inside quotes stands for one quote. Empty pieces, an empty quoted one included, are dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, AttachmentSplitTest,
    ::testing::Values(SplitCase{"", {}}, SplitCase{"a.pdf", {"a.pdf"}},
                      SplitCase{"a.pdf;b.png", {"a.pdf", "b.png"}},
                      // Blanks split too, unless the path is in double quotes.
                      SplitCase{R"(C:\my docs\a.pdf)", {R"(C:\my)", R"(docs\a.pdf)"}},
                      SplitCase{R"("C:\my docs\a.pdf";b.png)", {R"(C:\my docs\a.pdf)", "b.png"}},
                      SplitCase{R"("say ""hi"".pdf")", {R"(say "hi".pdf)"}},
                      SplitCase{" a.pdf ;  b.pdf\t", {"a.pdf", "b.pdf"}},
                      // Empty pieces name no file.
                      SplitCase{"a.pdf;;b.pdf;", {"a.pdf", "b.pdf"}}, SplitCase{R"(""; a)", {"a"}},
                      // Unbalanced: the quote runs to the end.
                      SplitCase{R"("open a.pdf)", {"open a.pdf"}},
                      SplitCase{R"("a"b)", {"a", "b"}}));

// Each line, even an empty one, gets "<br />\r\n"; an empty list gives an empty string.
TEST(BodyText, EachLineEndsWithABreakTag) {
  EXPECT_EQ(BodyTextFromLines({"Linha 1", "Linha 2"}), "Linha 1<br />\r\nLinha 2<br />\r\n");
  EXPECT_EQ(BodyTextFromLines({}), "");
  EXPECT_EQ(BodyTextFromLines({""}), "<br />\r\n");
}

// Every built body starts with kHead; kBodyTag is the body tag that follows "</head>".
constexpr const char* kHead =
    R"(<html><head><meta http-equiv="content-type" content="text/html; charset=UTF-8">)";
constexpr const char* kBodyTag = R"(<body text="#000000" bgcolor="#FFFFFF">)";

// lines are the HTML lines BuildMailBody produces. paths and descriptions hold one entry per
// attachment, in field order.
struct BodyCase {
  const char* name;
  const char* bodyText;
  const char* field;
  std::vector<std::string> lines;
  std::vector<std::string> paths;
  std::vector<std::string> descriptions;  // empty for files that are no picture
};
void PrintTo(const BodyCase& c, std::ostream* os) {
  *os << c.name;
}

class MailBodyTest : public ::testing::TestWithParam<BodyCase> {};

TEST_P(MailBodyTest, BuildsLinesAndAttachments) {
  const auto& c = GetParam();
  // The first text line is joined to kHead, and each later line stands alone without its CR LF,
  // keeping its break tag.
  const TMailBody body = BuildMailBody(c.bodyText, c.field);
  EXPECT_EQ(body.lines, c.lines);
  std::vector<std::string> paths, descriptions;
  for (const auto& a : body.attachments) {
    paths.push_back(a.path);
    descriptions.push_back(a.description);
    // An attachment counts as a picture exactly when it has a description; this is checked for
    // every attachment of every row.
    EXPECT_EQ(a.picture, !a.description.empty()) << a.path;
  }
  EXPECT_EQ(paths, c.paths);
  EXPECT_EQ(descriptions, c.descriptions);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MailBodyTest,
    ::testing::Values(
        BodyCase{"OnePicture",
                 "",
                 R"(C:\img\logo.png)",
                 {std::string(kHead) + "</head>", kBodyTag, "<p><img src='cid:logo'></p>",
                  "</body></html>"},
                 {R"(C:\img\logo.png)"},
                 {"logo"}},
        // An upper-case extension is no picture.
        BodyCase{"UpperCaseExtension",
                 "",
                 R"(C:\img\LOGO.PNG)",
                 {std::string(kHead) + "</head>", kBodyTag, "</body></html>"},
                 {R"(C:\img\LOGO.PNG)"},
                 {""}},
        BodyCase{"PdfThenPicture",
                 "Olá<br />\r\nAté logo<br />\r\n",
                 R"(C:\docs\pedido.pdf;C:\img\logo.png)",
                 {std::string(kHead) + "Olá<br />", "Até logo<br />", "</head>", kBodyTag,
                  "</body></html>", "<p><img src='cid:logo'></p>", "</body></html>"},
                 {R"(C:\docs\pedido.pdf)", R"(C:\img\logo.png)"},
                 {"", "logo"}},
        // A single quote in the name is doubled inside the quoted source.
        BodyCase{"QuoteInName",
                 "",
                 "/tmp/o'brien.gif",
                 {std::string(kHead) + "</head>", kBodyTag, "<p><img src='cid:o''brien'></p>",
                  "</body></html>"},
                 {"/tmp/o'brien.gif"},
                 {"o'brien"}},
        // Without attachments the body is still closed, and carries the text.
        BodyCase{"NoAttachments",
                 "Texto<br />\r\n",
                 "",
                 {std::string(kHead) + "Texto<br />", "</head>", kBodyTag, "</body></html>"},
                 {},
                 {}}));

// fields are what SplitBatchLine returns, with quotes removed.
struct BatchCase {
  const char* line;
  std::vector<std::string> fields;
};
void PrintTo(const BatchCase& c, std::ostream* os) {
  *os << '"' << c.line << '"';
}

class BatchLineTest : public ::testing::TestWithParam<BatchCase> {};

TEST_P(BatchLineTest, Splits) {
  EXPECT_EQ(SplitBatchLine(GetParam().line), GetParam().fields);
}

// Only "|" separates, and blanks stay in the field. Empty fields at either end are kept, unlike
// empty attachment pieces. Quotes protect "|", "" inside them is one quote, and text after a
// closing quote starts a new field.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchLineTest,
    ::testing::Values(BatchCase{"", {}}, BatchCase{"a|b|c", {"a", "b", "c"}},
                      // Blanks belong to the field; only "|" separates.
                      BatchCase{" 001 Ana | ana@example.com |x.pdf",
                                {" 001 Ana ", " ana@example.com ", "x.pdf"}},
                      BatchCase{"a|b|", {"a", "b", ""}}, BatchCase{"|b|c", {"", "b", "c"}},
                      BatchCase{R"("Silva | Filhos"|s@example.com|"a;b")",
                                {"Silva | Filhos", "s@example.com", "a;b"}},
                      BatchCase{R"("Diz ""oi"""|x|y)", {R"(Diz "oi")", "x", "y"}},
                      // Text after a closing quote is a field of its own.
                      BatchCase{R"("a"b|c)", {"a", "b", "c"}},
                      // Unbalanced: the quote runs to the end of the line.
                      BatchCase{R"("a|b|c)", {"a|b|c"}},
                      BatchCase{"a|b|c|d|e", {"a", "b", "c", "d", "e"}}));

// ParseBatchLine needs at least three fields and takes the first three as label, recipient and
// attachments; a fourth is ignored. The unbalanced line is a single field, so it is rejected.
// "***Indefinido***" is kept as the recipient and equals kUndefinedRecipient.
TEST(BatchLine, EntryNeedsThreeFields) {
  EXPECT_FALSE(ParseBatchLine(""));
  EXPECT_FALSE(ParseBatchLine("001 Ana|ana@example.com"));
  EXPECT_FALSE(ParseBatchLine(R"("a|b|c)"));
  const auto e = ParseBatchLine("001 Ana|***Indefinido***|boleto.pdf|extra");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->label, "001 Ana");
  EXPECT_EQ(e->recipient, kUndefinedRecipient);
  EXPECT_EQ(e->attachments, "boleto.pdf");
}

// suffixes is the caption tail; batch and document are the two mode flags for the same path.
struct ModeCase {
  const char* modePath;
  const char* suffixes;
  bool batch;
  bool document;
};
void PrintTo(const ModeCase& c, std::ostream* os) {
  *os << '"' << c.modePath << '"';
}

class ModeWordTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeWordTest, Matches) {
  const auto& c = GetParam();
  EXPECT_EQ(CaptionSuffixes(c.modePath), c.suffixes);
  EXPECT_EQ(IsBatchMode(c.modePath), c.batch);
  EXPECT_EQ(IsDocumentMode(c.modePath), c.document);
}

// Words match only in upper case, anywhere in the path, so a full path works as well as a bare
// word. MAILCOB is the batch word and the other four are document words; a path holding words of
// both kinds is both.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModeWordTest,
    ::testing::Values(ModeCase{R"(X:\Sistemas\Cadastro\MAILPED)", " - Pedidos", false, true},
                      ModeCase{R"(X:\Sistemas\Cadastro\mailped)", "", false, false},
                      ModeCase{"MAILCOB", " - Cobrança", true, false},
                      ModeCase{"MAILBWIN", " - Venda Balcão", false, true},
                      ModeCase{"MAILBALC", " - Balcão", false, true},
                      ModeCase{"MAILTRO", " - Troca", false, true},
                      // Table order, whatever the order in the text.
                      ModeCase{"MAILTRO_MAILPED", " - Pedidos - Troca", false, true},
                      ModeCase{"MAILCOB+MAILBWIN", " - Cobrança - Venda Balcão", true, true},
                      ModeCase{"", "", false, false}));

// "--send" and "--help" are taken out first, and the rest fill drive, mode path, recipient and
// document in order. The first call leaves three values, so document stays empty. In the second
// call the fifth value, "extra", is dropped.
TEST(CommandLine, SendAndHelpAreTakenOutWhereverTheyStand) {
  const auto a = ParseCommandLine({"X", "--send", "MAILPED", "a@example.com"});
  EXPECT_TRUE(a.send);
  EXPECT_FALSE(a.help);
  EXPECT_EQ(a.params.drive, "X");
  EXPECT_EQ(a.params.modePath, "MAILPED");
  EXPECT_EQ(a.params.recipient, "a@example.com");
  EXPECT_EQ(a.params.document, "");

  const auto b = ParseCommandLine({"X", "M", "r", "d", "extra", "--send"});
  EXPECT_TRUE(b.send);
  EXPECT_EQ(b.params.document, "d");

  const auto c = ParseCommandLine({"--help"});
  EXPECT_TRUE(c.help);
  EXPECT_EQ(c.params.drive, "");

  const auto d = ParseCommandLine({});
  EXPECT_FALSE(d.send);
  EXPECT_EQ(d.params.modePath, "");
  EXPECT_FALSE(UsageText().empty());
}

}  // namespace
}  // namespace kurno::kurnomail
