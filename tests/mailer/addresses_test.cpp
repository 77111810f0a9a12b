// Splitting caller's address texts, writing named entries, and refusing
// addresses that could end a command or a header line.
#include "mail/mailer/addresses.h"

#include <gtest/gtest.h>

#include <random>

#include "mailer_support.h"

namespace kurno::mailer {
namespace {

// One row of the table: name labels the generated test, text goes into SplitAddresses, and pieces
// is the whole vector it must return.
struct SplitCase {
  const char* name;
  std::string text;
  std::vector<std::string> pieces;
};
// Lets gtest print a failing parameter by its name instead of dumping the bytes of the struct.
void PrintTo(const SplitCase& c, std::ostream* os) {
  *os << c.name;
}

class SplitAddressesTest : public ::testing::TestWithParam<SplitCase> {};

// The whole vector is compared, so the count, the order and any kept blanks or empty pieces all
// matter.
TEST_P(SplitAddressesTest, Pieces) {
  EXPECT_EQ(SplitAddresses(GetParam().text), GetParam().pieces);
}

// The rows pin the splitting rules. A lone piece is trimmed, and blank text still gives one empty
// piece. A piece after a delimiter keeps its blanks. Any semicolon makes commas plain text. A
// trailing delimiter adds an empty piece. Quotes protect delimiters, a doubled quote inside quotes
// is one quote, and text after a closing quote becomes its own piece.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitAddressesTest,
    ::testing::Values(SplitCase{"one", "  a@x.test  ", {"a@x.test"}},
                      SplitCase{"empty", "   ", {""}},
                      SplitCase{"semicolon", "a@x.test;b@x.test", {"a@x.test", "b@x.test"}},
                      SplitCase{"keeps blanks", "a@x.test; b@x.test", {"a@x.test", " b@x.test"}},
                      SplitCase{"semicolon wins over comma",
                                "a@x.test,b@x.test;c@x.test",
                                {"a@x.test,b@x.test", "c@x.test"}},
                      SplitCase{"comma", "a@x.test,b@x.test", {"a@x.test", "b@x.test"}},
                      SplitCase{"bar", "a@x.test|b@x.test", {"a@x.test", "b@x.test"}},
                      SplitCase{"trailing delimiter", "a@x.test;", {"a@x.test", ""}},
                      SplitCase{"quoted", "\"a;1@x.test\";b@x.test", {"a;1@x.test", "b@x.test"}},
                      SplitCase{"doubled quote", "\"a\"\"b\";c", {"a\"b", "c"}},
                      SplitCase{"text after quote", "\"a\"b;c", {"a", "b", "c"}}),
    [](const auto& info) {
      // Test names may only hold letters, digits and underscores, so "keeps blanks" becomes
      // keeps_blanks.
      std::string n = info.param.name;
      for (char& ch : n) {
        if (ch == ' ') ch = '_';
      }
      return n;
    });

TEST(Addresses, NamedEntryCannotSmuggleAnAddress) {
  EXPECT_EQ(NamedEntry("Ana", "ana@x.test"), "\"Ana\" <ana@x.test>");
  const std::string entry = NamedEntry("x\" <evil@x.test>, \"y", "real@x.test");
  EXPECT_EQ(entry, "\"x\\\" <evil@x.test>, \\\"y\" <real@x.test>");
  EXPECT_EQ(BareAddress(entry), "real@x.test");
  EXPECT_EQ(BareAddress(NamedEntry("a <evil@x.test> b", "real@x.test")), "real@x.test");
  EXPECT_EQ(BareAddress(" bob@x.test "), "bob@x.test");
}

// Whatever a display name holds, the entry delivers to its own address.
TEST(Addresses, NoNameReachesTheEnvelope) {
  // The alphabet holds quotes, backslash, angle brackets, delimiters, CR, LF, tab and non-ASCII
  // bytes, all of which could break out of a display name.
  const std::string alphabet = "\"\\<>,;:() a@\r\n\t\x80\xc3\xa9'";
  // A fixed seed makes every run try the same 20000 names, 0 to 11 characters long, so a failing
  // name printed by the assertion can be reproduced.
  std::mt19937 random(15);
  for (int i = 0; i < 20000; ++i) {
    std::string name;
    const int length = static_cast<int>(random() % 12);
    for (int k = 0; k < length; ++k) name += alphabet[random() % alphabet.size()];
    ASSERT_EQ(BareAddress(NamedEntry(name, "real@x.test")), "real@x.test") << name;
  }
}

// DelimitedText is the inverse of the quoted splitting rules: it joins with ';', quotes any piece
// holding ';' or '"', and doubles inner quotes.
TEST(Addresses, DelimitedTextQuotesWhatNeedsIt) {
  EXPECT_EQ(DelimitedText({"a@x.test", "b@x.test"}), "a@x.test;b@x.test");
  EXPECT_EQ(DelimitedText({"a;b", "c\"d"}), "\"a;b\";\"c\"\"d\"");
}

// CR, LF, angle brackets and an embedded NUL are refused. The last string is built with length 10
// so the NUL and the byte after it stay in.
TEST(Addresses, RefusedCharacters) {
  for (std::string bad : {std::string("a@x.test\r\nRCPT TO:<e@x.test>"), std::string("a@x.test\n"),
                          std::string("a@x\r.test"), std::string("a@x.test>"),
                          std::string("<a@x.test"), std::string("a@x.test\0e", 10)}) {
    EXPECT_FALSE(IsAcceptableAddress(bad)) << bad;
  }
  EXPECT_TRUE(IsAcceptableAddress("a.b+c@x.test"));
  // The message names the field and shows the address quoted, with CR and LF escaped so they
  // cannot end the text.
  EXPECT_EQ(InvalidAddressText("To", "a@x\r\n"),
            "Endere\xc3\xa7o de e-mail inv\xc3\xa1lido: To \"a@x\\r\\n\"");
}

// Each Add call must throw before touching anything. It runs on a fresh TMailer, and afterwards
// all four lists are checked, not only the one named.
TEST(Addresses, AddOperationsRefuseBeforeAnythingIsAdded) {
  struct Case {
    const char* field;
    std::function<void(TMailer&)> add;
  } cases[] = {
      {"To", [](TMailer& m) { m.AddAddress("a@x.test\r\nDATA"); }},
      {"CC", [](TMailer& m) { m.AddCC("a@x.test>", "Ana"); }},
      {"Reply-To", [](TMailer& m) { m.AddReplyTo("<a@x.test"); }},
      {"BCC", [](TMailer& m) { m.AddBCC(std::string("a@x.test\0b", 10)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    TMailer m;
    try {
      c.add(m);
      // Reached only when the add did not throw.
      FAIL() << "accepted";
    } catch (const EMailError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(
                    "Endere\xc3\xa7o de e-mail inv\xc3\xa1lido: " + std::string(c.field) + " ", 0),
                0u)
          << e.what();
    }
    EXPECT_TRUE(m.MimeMessage().Header().ToList.empty());
    EXPECT_TRUE(m.MimeMessage().Header().CCList.empty());
    EXPECT_TRUE(m.ReplyTo.empty());
    EXPECT_TRUE(m.BCC.empty());
  }
}

// Without a name the text is split into addresses. With a name the whole text, semicolon included,
// becomes one named entry. A blank name counts as no name and gives the bare address.
TEST(Addresses, AddWithAndWithoutName) {
  TMailer m;
  m.AddAddress("a@x.test;b@x.test");
  m.AddAddress("c@x.test;d@x.test", "Carla");
  m.AddCC("e@x.test", "  ");
  EXPECT_EQ(m.MimeMessage().Header().ToList,
            (std::vector<std::string>{"a@x.test", "b@x.test", "\"Carla\" <c@x.test;d@x.test>"}));
  EXPECT_EQ(m.MimeMessage().Header().CCList, std::vector<std::string>{"e@x.test"});
}

}  // namespace
}  // namespace kurno::mailer
