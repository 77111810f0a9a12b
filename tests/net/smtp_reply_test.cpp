// Reply lines and enhanced status codes of the SMTP client: pure functions.
#include <gtest/gtest.h>

#include "mail/smtp/smtpreply.h"

namespace kurno::smtp {
namespace {

// Each case gives a line, whether it ends a reply, and the code read from it. Only a hyphen in the
// fourth place marks a continuation, so "250 SIZE-LIMIT" is last. A line without three leading
// digits, such as "", "25", "-250 x" or "2x0 OK", yields code 0 and counts as last. "220" with
// nothing after its code is a complete last line.
TEST(SmtpReplyLine, ContinuationAndCode) {
  struct Case {
    const char* line;
    bool last;
    int code;
  } cases[] = {
      {"250-SIZE", false, 250},
      {"250 SIZE-LIMIT", true, 250},
      {"250-", false, 250},
      {"250 OK", true, 250},
      {"220", true, 220},
      {"", true, 0},
      {"25", true, 0},
      {"abc def", true, 0},
      {"-250 x", true, 0},
      {"2x0 OK", true, 0},
      {"354 go ahead", true, 354},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsLastReplyLine(c.line), c.last) << c.line;
    EXPECT_EQ(ReplyCodeOf(c.line), c.code) << c.line;
  }
}

// The enhanced code is read from the word after the reply code. A class of 0, a two-digit class,
// or a subject or detail longer than three digits gives all zeros. Non-numeric subject and detail
// keep the class: "2.x.y" gives 2, 0, 0. A class too large for an int gives zeros instead of a
// wrapped value.
TEST(SmtpReplyLine, EnhancedStatusCodes) {
  struct Case {
    const char* line;
    int cls, subject, detail;
  } cases[] = {
      {"250 2.1.0 Sender OK", 2, 1, 0},
      {"550 5.7.1 Relaying denied", 5, 7, 1},
      {"250-2.0.0 first", 2, 0, 0},
      {"452 4.3.1 Insufficient system storage", 4, 3, 1},
      {"250 2.1.5", 2, 1, 5},
      {"220 ESMTP ready", 0, 0, 0},
      {"250 OK", 0, 0, 0},
      {"250 0.1.0 zero class", 0, 0, 0},
      {"250 22.1.0 two-digit class", 0, 0, 0},
      {"250 2.1234.0 long subject", 0, 0, 0},
      {"250 2.1.1234 long detail", 0, 0, 0},
      {"250 2.x.y odd parts", 2, 0, 0},
      {"250 777777777777722.1.0 class beyond int", 0, 0, 0},
      {"250", 0, 0, 0},
  };
  for (const auto& c : cases) {
    EnhancedCode e = ParseEnhancedCode(c.line);
    EXPECT_EQ(e.cls, c.cls) << c.line;
    EXPECT_EQ(e.subject, c.subject) << c.line;
    EXPECT_EQ(e.detail, c.detail) << c.line;
  }
}

TEST(SmtpReplyLine, EnhancedCodeTexts) {
  struct Case {
    EnhancedCode code;
    const char* text;
  } cases[] = {
      {{5, 7, 1}, "Permanent Failure-Delivery not authorized, message refused"},
      {{2, 0, 0}, "Success-Other undefined Status"},
      {{4, 4, 7}, "Persistent Transient Failure-Delivery time expired"},
      {{2, 1, 7}, "Success-Bad sender's mailbox address syntax"},
      {{5, 3, 4}, "Permanent Failure-Message too big for system"},
      {{3, 7, 7},
       "?"
       "?"
       "?-Message integrity failure"},
      {{2, 9, 9}, "Success-"},
      {{0, 0, 0},
       "?"
       "?"
       "?-Other undefined Status"},
  };
  for (const auto& c : cases) EXPECT_EQ(EnhancedCodeText(c.code), c.text);
}

}  // namespace
}  // namespace kurno::smtp
