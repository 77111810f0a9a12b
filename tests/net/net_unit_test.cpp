// Pure pieces of the transport: error texts, address literals, the line-end
// finder.
#include <gtest/gtest.h>

#include "mail/net/iptext.h"
#include "mail/net/lineend.h"
#include "mail/net/sockerrors.h"

namespace kurno::net {
namespace {

// Checks three pure transport helpers against table-driven cases. GetErrorDesc turns a socket
// error code into text, IsIP4 and IsIP6 classify address literals, and FindLineEnd locates the
// first line terminator in a buffer. Each test loops over a local Case array and tags every failed
// expectation with its input, so the failing row is named. The tests share no state.
TEST(SocketErrorText, TableAndFallBack) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {0, ""},
      {10004, "Interrupted system call"},
      {10035, "Operation would block"},
      {10041, "Protocol wrong type for Socket"},
      {10053, "Software caused connection abort"},
      {10054, "Connection reset by peer"},
      {10055, "No Buffer space available"},
      {10059, "Too many references:can't splice"},
      {10060, "Connection timed out"},
      {10061, "Connection refused"},
      {10091, "Network subsystem is unusable"},
      {10101, "Disconnect"},
      {11001, "Host not found"},
      {11004, "Valid name, no data record of requested type"},
      {12345, "Other Winsock error (12345)"},
      {10000, "Other Winsock error (10000)"},
  };
  // Code 0 expects empty text. Codes absent from the table, such as 12345 and 10000, expect the
  // generic text with the number in parentheses.
  for (const auto& c : cases) EXPECT_EQ(GetErrorDesc(c.code), c.text) << c.code;
}

// IPv4 accepts a leading-zero octet but rejects octets above 255, the wrong octet count, a
// trailing dot and non-digits. IPv6 accepts a zone suffix only when it is non-empty. It rejects
// nine groups, a second "::", a five-digit group, a single leading colon and seven groups without
// "::".
TEST(AddressLiteral, IPv4AndIPv6) {
  struct Case {
    const char* text;
    bool ip4;
    bool ip6;
  } cases[] = {
      {"127.0.0.1", true, false},
      {"0.0.0.0", true, false},
      {"255.255.255.255", true, false},
      {"256.1.1.1", false, false},
      {"1.2.3", false, false},
      {"1.2.3.4.5", false, false},
      {"1.2.3.", false, false},
      {"01.2.3.4", true, false},
      {"1.2.3.x", false, false},
      {"", false, false},
      {"::", false, true},
      {"::1", false, true},
      {"::0", false, true},
      {"fe80::1%eth0", false, true},
      {"fe80::1%", false, false},
      {"2001:db8:0:0:0:0:0:1", false, true},
      {"2001:db8::", false, true},
      {"2001:db8:0:0:0:0:0:1:2", false, false},
      {"2001:db8::1::2", false, false},
      {"12345::1", false, false},
      {"g::1", false, false},
      {":1", false, false},
      {"1:2:3:4:5:6:7", false, false},
      {"mail.example.com", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsIP4(c.text), c.ip4) << c.text;
    // Both checks run on every literal, and no row expects both to accept.
    EXPECT_EQ(IsIP6(c.text), c.ip6) << c.text;
  }
}

// With any set, a lone CR or LF ends the line with length 1 and sets its flag, while "\n\r" counts
// as one two-byte end with no flag. With any cleared, only the exact "\r\n" matches, so "a\rb\r\n"
// yields position 3.
TEST(LineEndFinder, AnyLineEndAndExactTerminator) {
  struct Case {
    const char* data;
    bool any;
    bool found;
    size_t pos;
    size_t length;
    bool loneCR;
    bool loneLF;
  } cases[] = {
      {"250 OK\r\n", true, true, 6, 2, false, false},
      {"250 OK\n", true, true, 6, 1, false, true},
      {"250 OK\r", true, true, 6, 1, true, false},
      {"250 OK\rnext", true, true, 6, 1, true, false},
      {"250 OK\n\rnext", true, true, 6, 2, false, false},
      {"250 OK", true, false, 0, 0, false, false},
      {"\r\n", true, true, 0, 2, false, false},
      {"250 OK\n", false, false, 0, 0, false, false},
      {"a\rb\r\n", false, true, 3, 2, false, false},
  };
  for (const auto& c : cases) {
    LineEnd e = FindLineEnd(c.data, "\r\n", c.any);
    EXPECT_EQ(e.found, c.found) << c.data;
    if (!c.found) continue;
    EXPECT_EQ(e.pos, c.pos) << c.data;
    EXPECT_EQ(e.length, c.length) << c.data;
    EXPECT_EQ(e.loneCR, c.loneCR) << c.data;
    EXPECT_EQ(e.loneLF, c.loneLF) << c.data;
  }
  // An empty terminator finds nothing, even with any set.
  EXPECT_FALSE(FindLineEnd("abc", "", true).found);
  // Passing 3 skips the "||" at position 2 and yields the one at 6, so the argument acts as a
  // search start.
  EXPECT_EQ(FindLineEnd("ab||cd||", "||", false, 3).pos, 6u);
}

}  // namespace
}  // namespace kurno::net
