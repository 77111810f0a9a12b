/*
 * Parses single SMTP reply lines without any state. ReplyCodeOf reads the leading three digits and
 * IsLastReplyLine decides whether the reply continues. ParseEnhancedCode reads the
 * class.subject.detail that follows the code, and EnhancedCodeText turns that triple into words
 * using the class-word and subject.detail tables. NumberOr and CutAt are the digit and field
 * helpers they share.
 */
#include "mail/smtp/smtpreply.h"

#include <limits>

#include "platform/ascii.h"

namespace kurno::smtp {
namespace {

using ascii::Trim;

// The number written by the text, or `fallback` when it is not one or does
// not fit an int.
int NumberOr(std::string_view t, int fallback) {
  // An empty field is not a number, so a missing part of a code falls back instead of reading as
  // 0.
  if (t.empty()) return fallback;
  int v = 0;
  for (char c : t) {
    // Any sign, blank or letter rejects the whole text: "25a" and "-1" both give the fallback.
    if (c < '0' || c > '9') return fallback;
    const int d = c - '0';
    // The test runs before multiplying, so v * 10 + d never passes the int maximum: "2147483648"
    // gives the fallback instead of wrapping.
    if (v > (std::numeric_limits<int>::max() - d) / 10) return fallback;
    v = v * 10 + d;
  }
  return v;
}

// Cuts `s` at the first `sep`: the part before it (all of s without one),
// and s becomes the part after it (all of s without one), both trimmed.
std::string_view CutAt(std::string_view& s, char sep) {
  size_t p = s.find(sep);
  std::string_view before = Trim(s.substr(0, p));
  // Without the separator, s is left as it was and untrimmed, so a later cut or find works on the
  // same text.
  if (p != std::string_view::npos) s = Trim(s.substr(p + 1));
  return before;
}

struct ClassWord {
  int cls;
  const char* text;
};

constexpr ClassWord kClassWords[] = {
    {2, "Success-"},
    {4, "Persistent Transient Failure-"},
    {5, "Permanent Failure-"},
};

struct DetailText {
  int subject;
  int detail;
  const char* text;
};

// RFC 3463's subject.detail texts.
constexpr DetailText kDetailTexts[] = {
    {0, 0, "Other undefined Status"},
    {1, 0, "Other address status"},
    {1, 1, "Bad destination mailbox address"},
    {1, 2, "Bad destination system address"},
    {1, 3, "Bad destination mailbox address syntax"},
    {1, 4, "Destination mailbox address ambiguous"},
    {1, 5, "Destination mailbox address valid"},
    {1, 6, "Mailbox has moved"},
    {1, 7, "Bad sender's mailbox address syntax"},
    {1, 8, "Bad sender's system address"},
    {2, 0, "Other or undefined mailbox status"},
    {2, 1, "Mailbox disabled, not accepting messages"},
    {2, 2, "Mailbox full"},
    {2, 3, "Message Length exceeds administrative limit"},
    {2, 4, "Mailing list expansion problem"},
    {3, 0, "Other or undefined mail system status"},
    {3, 1, "Mail system full"},
    {3, 2, "System not accepting network messages"},
    {3, 3, "System not capable of selected features"},
    {3, 4, "Message too big for system"},
    {3, 5, "System incorrectly configured"},
    {4, 0, "Other or undefined network or routing status"},
    {4, 1, "No answer from host"},
    {4, 2, "Bad connection"},
    {4, 3, "Routing server failure"},
    {4, 4, "Unable to route"},
    {4, 5, "Network congestion"},
    {4, 6, "Routing loop detected"},
    {4, 7, "Delivery time expired"},
    {5, 0, "Other or undefined protocol status"},
    {5, 1, "Invalid command"},
    {5, 2, "Syntax error"},
    {5, 3, "Too many recipients"},
    {5, 4, "Invalid command arguments"},
    {5, 5, "Wrong protocol version"},
    {6, 0, "Other or undefined media error"},
    {6, 1, "Media not supported"},
    {6, 2, "Conversion required and prohibited"},
    {6, 3, "Conversion required but not supported"},
    {6, 4, "Conversion with loss performed"},
    {6, 5, "Conversion failed"},
    {7, 0, "Other or undefined security status"},
    {7, 1, "Delivery not authorized, message refused"},
    {7, 2, "Mailing list expansion prohibited"},
    {7, 3, "Security conversion required but not possible"},
    {7, 4, "Security features not supported"},
    {7, 5, "Cryptographic failure"},
    {7, 6, "Cryptographic algorithm not supported"},
    {7, 7, "Message integrity failure"},
};

}  // namespace

bool IsLastReplyLine(std::string_view line) {
  // npos also differs from 3, so a line with no hyphen, or one shorter than four characters, ends
  // the reply: "250" ends, "250-8BITMIME" continues.
  return line.find('-') != 3;
}

int ReplyCodeOf(std::string_view line) {
  // Text after the three digits is ignored, so "250OK" still gives 250, while "25" gives 0.
  if (line.size() < 3) return 0;
  return NumberOr(line.substr(0, 3), 0);
}

EnhancedCode ParseEnhancedCode(std::string_view line) {
  // Skips the three-digit code and its separator; a line of four or fewer characters yields all
  // zeros.
  std::string_view s = line.size() > 4 ? line.substr(4) : std::string_view{};
  std::string_view t = CutAt(s, '.');
  int cls = NumberOr(t, 0);
  // The class must be a single nonzero digit: for "250 OK", t is "OK", NumberOr gives 0, and all
  // three fields stay zero.
  if (t.empty() || t.size() > 1 || cls == 0) return {};
  t = CutAt(s, '.');
  if (t.empty() || t.size() > 3) return {};
  int subject = NumberOr(t, 0);
  // The detail runs to the first space after the second dot: for "550 5.7.1 Denied", s is "1
  // Denied" here, which gives detail 1.
  t = Trim(s.substr(0, s.find(' ')));
  if (t.empty() || t.size() > 3) return {};
  return {cls, subject, NumberOr(t, 0)};
}

std::string EnhancedCodeText(const EnhancedCode& code) {
  std::string text =
      "?"
      "?"
      "?-";  // split: no trigraph
  for (const auto& w : kClassWords) {
    if (w.cls == code.cls) text = w.text;
  }
  for (const auto& d : kDetailTexts) {
    // A pair missing from the table, such as 2.9.9, returns the class word alone ("Success-").
    if (d.subject == code.subject && d.detail == code.detail) return text + d.text;
  }
  return text;
}

}  // namespace kurno::smtp
