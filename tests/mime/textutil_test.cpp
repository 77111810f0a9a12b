/*
 * Checks the MIME layer's small text helpers against fixed inputs: quoting, finding the last match
 * of a substring before a position, splitting around a delimiter, and reading the address and
 * display name from an address text. Each test stands alone, with no shared state.
 */
#include "mail/mime/textutil.h"

#include <gtest/gtest.h>

namespace kurno::mime {
namespace {

TEST(MimeTextUtil, QuoteTextDoublesTheQuoteCharacter) {
  EXPECT_EQ(QuoteText("abc", '"'), "\"abc\"");
  EXPECT_EQ(QuoteText("a\"b", '"'), "\"a\"\"b\"");
  EXPECT_EQ(QuoteText("", '\''), "''");
}

TEST(MimeTextUtil, FindLastBeforeFindsTheLastOccurrenceEndingWithinThePosition) {
  struct Case {
    const char* sub;
    const char* text;
    size_t p;
    size_t expected;
  };
  // Positions are 1-based and 0 means no match. "; " in "a; b; c" starts at 2 and 5 and ends at 3
  // and 6, so p=5 gives 2. An empty text or empty substring gives 0.
  const Case cases[] = {
      {"=", "abc=def=gh", 10, 8}, {"=", "abc=def=gh", 7, 4}, {"=", "abc=def=gh", 4, 4},
      {"=", "abc=def=gh", 3, 0},  {"; ", "a; b; c", 6, 5},   {"; ", "a; b; c", 5, 2},
      {"; ", "a; b; c", 2, 0},    {" ", "", 10, 0},          {"", "abc", 3, 0},
      {"x", "abc", 100, 0},       {"c", "abc", 100, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindLastBefore(c.sub, c.text, c.p), c.expected) << c.sub << " in " << c.text;
  }
}

TEST(MimeTextUtil, TextBeforeAndAfterGiveTheWholeTextWithoutDelimiter) {
  EXPECT_EQ(TextBefore("a<b>c", "<"), "a");
  EXPECT_EQ(TextAfter("a<b>c", "<"), "b>c");
  EXPECT_EQ(TextBefore("abc", "<"), "abc");
  EXPECT_EQ(TextAfter("abc", "<"), "abc");
}

TEST(MimeTextUtil, ExtractsAddressesAndNames) {
  struct Case {
    const char* text;
    const char* address;
    const char* name;
  };
  // A trailing "(Fulano)" stays in the address but supplies the name. Bare or bracketed addresses
  // give an empty name.
  const Case cases[] = {
      {"\"Fulano de Tal\" <fulano@exemplo.com.br>", "fulano@exemplo.com.br", "Fulano de Tal"},
      {"Fulano <fulano@x.br>", "fulano@x.br", "Fulano"},
      {"  fulano@x.br  ", "fulano@x.br", ""},
      {"fulano@x.br (Fulano)", "fulano@x.br (Fulano)", "Fulano"},
      {"<fulano@x.br>", "fulano@x.br", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractEmailAddress(c.text), c.address) << c.text;
    EXPECT_EQ(ExtractEmailName(c.text), c.name) << c.text;
  }
}

}  // namespace
}  // namespace kurno::mime
