// The SMTP client's OAuth 2.0 sign-in against the scripted peer: the exact
// AUTH lines for XOAUTH2 and OAUTHBEARER, the completion of a refused
// exchange, the choice of mechanism, and that neither the password nor the
// token goes anywhere it should not.
#include <gtest/gtest.h>

#include <ostream>

#include "mail/mime/codecs.h"
#include "mail/smtp/smtpclient.h"
#include "net/support/scripted_server.h"

namespace kurno::smtp {
namespace {

using test::Greet;
using test::Reply;

// A short wait is enough for a scripted peer on the local host.
constexpr int kWait = 2000;
const char* kGreeting = "220 server.test ESMTP\r\n";
const char* kUser = "alice@example.test";
// The token holds each punctuation character a bearer token may carry and ends in "=" padding, so
// the expected AUTH lines show that they pass through unchanged.
const char* kToken = "ya29.A0-token_~+/x=";
const char* kPassword = "s3cret-password";

// B64 builds the expected Base64 payloads of the AUTH lines and challenges.
std::string B64(const std::string& s) {
  return mime::Base64Encode(s);
}

// Builds the multiline 250 reply to EHLO: a host line, an AUTH line only when auth is non-empty,
// and a final "250 " line that ends the reply; Ehlo("AUTH XOAUTH2") gives three lines, Ehlo("")
// two.
std::string Ehlo(const std::string& auth) {
  return "250-server.test\r\n" + (auth.empty() ? std::string() : "250-" + auth + "\r\n") +
         "250 8BITMIME\r\n";
}

// The whole XOAUTH2 initial response goes on the AUTH line; the prefix "AUTH XOAUTH2 " is 13
// characters, so substr(13) below is just the Base64 payload.
const std::string kXoauth2Line = "AUTH XOAUTH2 " + B64(std::string("user=") + kUser + "\x01" +
                                                       "auth=Bearer " + kToken + "\x01\x01");
// OAUTHBEARER starts with the GS2 header "n,a=user," before ^A; the prefix "AUTH OAUTHBEARER " is
// 17 characters, hence substr(17) below.
const std::string kBearerLine = "AUTH OAUTHBEARER " + B64(std::string("n,a=") + kUser + ",\x01" +
                                                          "auth=Bearer " + kToken + "\x01\x01");
// An error challenge in the provider's style: a 334 whose Base64 text is a JSON object with
// status, schemes and scope; the refused cases expect it decoded in parentheses after the final
// reply.
const std::string kChallenge =
    "334 " + B64(R"({"status":"401","schemes":"bearer","scope":"https://mail.google.com/"})") +
    "\r\n";

// One scripted login: what the server offers and replies, and everything the client is expected to
// send and report.
struct OAuthCase {
  const char* name;
  std::string auth;                 // the EHLO's AUTH line, empty for none
  // Replies that follow the greeting and the EHLO reply, in order.
  std::vector<test::Step> replies;  // after the EHLO
  bool ok;
  // Lines the server should receive after the EHLO, without CRLF.
  std::vector<std::string> commands;
  // Expected ResultCode; 0 where no AUTH was sent.
  int code;
  TSmtpFailure failure;
  // Whether the client reports that the server refused the token itself.
  bool tokenRefused;
  std::string inResult;  // a text ResultString holds
};
// Makes gtest print a failing case by its name instead of by the struct's raw bytes.
void PrintTo(const OAuthCase& c, std::ostream* os) {
  *os << c.name;
}

class OAuthLogin : public ::testing::TestWithParam<OAuthCase> {};

TEST_P(OAuthLogin, SendsTheMechanismAndReadsTheOutcome) {
  const OAuthCase& k = GetParam();
  // Every script starts with the greeting and the EHLO reply, then runs the case's own replies.
  std::vector<test::Step> script = {Greet(kGreeting), Reply(Ehlo(k.auth))};
  script.insert(script.end(), k.replies.begin(), k.replies.end());
  test::ScriptedServer server(script);
  TSmtpClient c;
  c.TargetHost = "127.0.0.1";
  c.TargetPort = std::to_string(server.port());
  c.Timeout = kWait;
  c.Sock().ConnectionTimeout = kWait;
  c.SystemName = "client.test";
  c.UserName = kUser;
  c.Password = kPassword;  // set, and never to be used with a token
  c.AccessToken = kToken;
  std::string monitored;
  // Collects every buffer the socket passes to its monitor, so the loop below can search all
  // logged traffic for the secrets.
  c.Sock().OnMonitor = [&](net::TBaseSocket*, bool, const void* buf, int len) {
    monitored.append(static_cast<const char*>(buf), len);
  };

  // Login's result and AuthDone both follow k.ok, so a failed login must leave the client not
  // signed in.
  EXPECT_EQ(c.Login(), k.ok);
  EXPECT_EQ(c.AuthDone(), k.ok);
  EXPECT_EQ(c.ResultCode(), k.code);
  EXPECT_EQ(c.LastFailure(), k.failure);
  EXPECT_EQ(c.TokenRefused(), k.tokenRefused);
  // An empty inResult is always found (find("") returns 0), so that case checks no text.
  EXPECT_NE(c.ResultString().find(k.inResult), std::string::npos) << c.ResultString();
  // The server records each line it received, beginning with the EHLO.
  std::vector<std::string> expected = {"EHLO client.test"};
  expected.insert(expected.end(), k.commands.begin(), k.commands.end());
  EXPECT_EQ(server.received(), expected);
  // Neither secret reaches the monitor or the result, in clear or encoded.
  for (const std::string& secret :
       {std::string(kToken), std::string(kPassword), kXoauth2Line.substr(13),
        kBearerLine.substr(17), B64(kPassword)}) {
    // Each secret is checked in the monitored traffic and in the result text: the raw token and
    // password, each AUTH line's Base64 payload, and the password's Base64.
    EXPECT_EQ(monitored.find(secret), std::string::npos);
    EXPECT_EQ(c.ResultString().find(secret), std::string::npos);
  }
}

// Cases: XOAUTH2 wins even when listed after OAUTHBEARER; a refusing 334 is answered with an empty
// line for XOAUTH2 and with AQ==, the one ^A byte, for OAUTHBEARER; a 454 is not a refused token;
// with no bearer mechanism nothing is sent and the failure is Security with code 0. Tests are
// named by index because the case names hold spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, OAuthLogin,
    ::testing::Values(
        OAuthCase{"XOAUTH2 first among all mechanisms",
                  "AUTH PLAIN LOGIN OAUTHBEARER XOAUTH2",
                  {Reply("235 2.7.0 Accepted\r\n")},
                  true,
                  {kXoauth2Line},
                  235,
                  TSmtpFailure::None,
                  false,
                  "Accepted"},
        OAuthCase{"OAUTHBEARER when it is the only bearer mechanism",
                  "AUTH LOGIN PLAIN OAUTHBEARER",
                  {Reply("235 ok\r\n")},
                  true,
                  {kBearerLine},
                  235,
                  TSmtpFailure::None,
                  false,
                  "ok"},
        OAuthCase{"old AUTH= form",
                  "AUTH=XOAUTH2",
                  {Reply("235 ok\r\n")},
                  true,
                  {kXoauth2Line},
                  235,
                  TSmtpFailure::None,
                  false,
                  ""},
        OAuthCase{"XOAUTH2 refused: the challenge is answered with an empty line",
                  "AUTH XOAUTH2",
                  {Reply(kChallenge), Reply("535 5.7.8 Username and Password not accepted\r\n")},
                  false,
                  {kXoauth2Line, ""},
                  535,
                  TSmtpFailure::Reply,
                  true,
                  "535 5.7.8 Username and Password not accepted (status 401, schemes bearer, "
                  "scope https://mail.google.com/)"},
        OAuthCase{"OAUTHBEARER refused: the challenge is answered with ^A",
                  "AUTH OAUTHBEARER",
                  {Reply(kChallenge), Reply("535 5.7.3 Authentication unsuccessful\r\n")},
                  false,
                  {kBearerLine, "AQ=="},
                  535,
                  TSmtpFailure::Reply,
                  true,
                  "(status 401, schemes bearer"},
        OAuthCase{"refused at once, no challenge",
                  "AUTH XOAUTH2",
                  {Reply("535 5.7.3 Authentication unsuccessful\r\n")},
                  false,
                  {kXoauth2Line},
                  535,
                  TSmtpFailure::Reply,
                  true,
                  "535 5.7.3 Authentication unsuccessful"},
        OAuthCase{"temporary failure is no refused token",
                  "AUTH XOAUTH2",
                  {Reply(kChallenge), Reply("454 4.7.0 Try again later\r\n")},
                  false,
                  {kXoauth2Line, ""},
                  454,
                  TSmtpFailure::Reply,
                  false,
                  "454 4.7.0 Try again later (status 401"},
        OAuthCase{"XOAUTH2 refused: OAUTHBEARER is not tried with the same token",
                  "AUTH XOAUTH2 OAUTHBEARER",
                  {Reply("535 no\r\n")},
                  false,
                  {kXoauth2Line},
                  535,
                  TSmtpFailure::Reply,
                  true,
                  "535 no"},
        OAuthCase{"neither bearer mechanism: nothing sent, never the password",
                  "AUTH PLAIN LOGIN CRAM-MD5",
                  {},
                  false,
                  {},
                  0,
                  TSmtpFailure::Security,
                  false,
                  kNoOAuthMechanismText},
        OAuthCase{"no AUTH at all: nothing sent",
                  "",
                  {},
                  false,
                  {},
                  0,
                  TSmtpFailure::Security,
                  false,
                  kNoOAuthMechanismText}),
    [](const auto& info) { return std::to_string(info.index); });

// A user or token that the client must refuse before it connects.
struct BadInputCase {
  const char* name;
  std::string user;
  std::string token;
};
void PrintTo(const BadInputCase& c, std::ostream* os) {
  *os << c.name;
}

// Runs each BadInputCase against a server that offers XOAUTH2.
class OAuthBadInput : public ::testing::TestWithParam<BadInputCase> {};

// A token or user that could change the SASL message's fields is refused
// before connecting, and the refusal does not repeat the token.
TEST_P(OAuthBadInput, NothingIsSent) {
  // The server offers XOAUTH2, so a zero connection count below can only come from the client
  // refusing the input first.
  test::ScriptedServer server({Greet(kGreeting), Reply(Ehlo("AUTH XOAUTH2"))});
  TSmtpClient c;
  c.TargetHost = "127.0.0.1";
  c.TargetPort = std::to_string(server.port());
  c.Timeout = kWait;
  c.UserName = GetParam().user;
  c.AccessToken = GetParam().token;
  EXPECT_FALSE(c.Login());
  EXPECT_EQ(c.LastFailure(), TSmtpFailure::InvalidInput);
  // No connection at all: the check happens before connecting.
  EXPECT_EQ(server.connections(), 0);
  // The refusal text must not quote the token, even one that was rejected.
  EXPECT_EQ(c.ResultString().find(GetParam().token), std::string::npos);
}

// A ^A in the token or the user could add a SASL field, a blank is no bearer-token character, and
// a CR LF in the user could smuggle in an SMTP command such as RSET.
INSTANTIATE_TEST_SUITE_P(
    Cases, OAuthBadInput,
    ::testing::Values(BadInputCase{"ctrl-A in the token", kUser, "tok\x01user=mallory"},
                      BadInputCase{"blank in the token", kUser, "tok en"},
                      BadInputCase{"ctrl-A in the user", "alice\x01x", "zz9"},
                      BadInputCase{"line break in the user", "alice\r\nRSET", "zz9"}),
    [](const auto& info) { return std::to_string(info.index); });

// With no AccessToken set, the login goes through PLAIN even though XOAUTH2 is offered first.
TEST(OAuthLoginNoToken, PasswordLoginIsUnchangedBesideXoauth2) {
  // Without a token the bearer mechanisms are not candidates: PLAIN is used.
  test::ScriptedServer server(
      {Greet(kGreeting), Reply(Ehlo("AUTH XOAUTH2 PLAIN")), Reply("235 ok\r\n")});
  TSmtpClient c;
  c.TargetHost = "127.0.0.1";
  c.TargetPort = std::to_string(server.port());
  c.Timeout = kWait;
  c.SystemName = "client.test";
  c.UserName = "alice";
  c.Password = "pw";
  EXPECT_TRUE(c.Login());
  // The PLAIN payload is NUL, user, NUL, password; the explicit length 9 (1 + 5 + 1 + 2) keeps the
  // NULs that a C-string constructor would stop at.
  EXPECT_EQ(server.received(),
            (std::vector<std::string>{"EHLO client.test",
                                      "AUTH PLAIN " + B64(std::string("\0alice\0pw", 9))}));
}

}  // namespace
}  // namespace kurno::smtp
