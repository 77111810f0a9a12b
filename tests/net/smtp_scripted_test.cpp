// The SMTP client against the scripted peer: the exact commands it sends,
// its results, and its behaviour on refusals and faults.
#include <gtest/gtest.h>

#include <functional>

#include "mail/mime/codecs.h"
#include "mail/smtp/smtpclient.h"
#include "net/support/scripted_server.h"
#include "platform/codepage.h"

namespace kurno::smtp {
namespace {

using namespace kurno::net;

using test::After;
using test::Data;
using test::Greet;
using test::Reply;
using test::ReplyChunks;
using test::Silent;

// Every reply wait of the client here; a stalled server costs this much.
constexpr int kWait = 300;

const char* kGreeting = "220 server.test ESMTP\r\n";
// A four-line EHLO reply announcing SIZE 1000, PLAIN and LOGIN, used by most sessions. Its SIZE is
// why MAIL FROM gains a SIZE parameter in the sessions opened with it.
const char* kEhlo = "250-server.test\r\n250-SIZE 1000\r\n250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n";

// Expected AUTH arguments are written through this helper so the cases can state their plain text.
std::string B64(const std::string& s) {
  return mime::Base64Encode(s);
}

// Points the client at the scripted server on loopback and bounds both the connect and the reply
// waits by kWait. The fixed SystemName makes every expected greeting command read "EHLO
// client.test".
void Configure(TSmtpClient& c, int port) {
  c.TargetHost = "127.0.0.1";
  c.TargetPort = std::to_string(port);
  c.Timeout = kWait;
  c.Sock().ConnectionTimeout = kWait;
  c.SystemName = "client.test";
}

// One scripted exchange: the server's steps, optional client setup, the action, and what must hold
// afterwards.
struct Session {
  const char* name;
  std::vector<test::Step> script;
  std::function<void(TSmtpClient&)> setup;
  std::function<bool(TSmtpClient&)> act;
  // What act returns, which for several cases is a negated Login, so true there means the login
  // failed as wanted.
  bool result;
  std::vector<std::string> commands;
  int code;  // ResultCode afterwards
};

// Each session gets its own server and client. The client's result, its final ResultCode and the
// exact command lines the server read are compared for each.
void RunSessions(const std::vector<Session>& sessions) {
  for (const auto& s : sessions) {
    SCOPED_TRACE(s.name);
    // The server exists only for this iteration, so no session sees another's port, script or
    // received commands.
    test::ScriptedServer server(s.script);
    TSmtpClient client;
    Configure(client, server.port());
    // Setup runs after Configure, so it can add credentials or switch AutoTLS on before the
    // action.
    if (s.setup) s.setup(client);
    EXPECT_EQ(s.act(client), s.result);
    EXPECT_EQ(client.ResultCode(), s.code);
    EXPECT_EQ(server.received(), s.commands);
  }
}

// A plain function with the act signature, for sessions whose action is only the login.
bool Login(TSmtpClient& c) {
  return c.Login();
}

// Credentials whose presence makes Login attempt AUTH; without them the sessions show no AUTH
// command at all.
void WithUser(TSmtpClient& c) {
  c.UserName = "alice";
  c.Password = "s3cret";
}

TEST(SmtpLogin, CapabilitiesAndAuthentication) {
  // The PLAIN argument is NUL, user, NUL, password, 1 + 5 + 1 + 6 = 13 bytes. The explicit length
  // is needed because a char pointer alone would stop at the first NUL.
  const std::string plain = "AUTH PLAIN " + B64(std::string("\0alice\0s3cret", 13));
  std::vector<Session> sessions = {
      {"multi-line EHLO in separate segments",
       {Greet(kGreeting), ReplyChunks({"250-server.test\r\n250-SI",
                                       "ZE 20000\r\n250-AUTH=LOGIN\r\n", "250 HELP\r\n"})},
       nullptr,
       [](TSmtpClient& c) {
         bool ok = c.Login();
         // The capability list skips the first line (the server's name) and the "250-" prefixes.
         // "SI" and "ZE 20000", split across two segments, come back as one capability.
         EXPECT_EQ(c.ESMTPcap(), (std::vector<std::string>{"SIZE 20000", "AUTH=LOGIN", "HELP"}));
         EXPECT_TRUE(c.ESMTP());
         EXPECT_TRUE(c.ESMTPSize());
         EXPECT_EQ(c.MaxSize(), 20000);
         EXPECT_FALSE(c.AuthDone());
         // The lowercase "auth=" still finds "AUTH=LOGIN", and a capability never announced gives
         // an empty string.
         EXPECT_EQ(c.FindCap("auth="), "AUTH=LOGIN");
         EXPECT_EQ(c.FindCap("STARTTLS"), "");
         return ok;
       },
       true,
       {"EHLO client.test"},
       250},
      {"a hyphen later in the line ends the reply",
       {Greet(kGreeting), Reply("250-server.test\r\n250 SIZE-LIMIT\r\n")},
       nullptr,
       [](TSmtpClient& c) {
         bool ok = c.Login();
         EXPECT_EQ(c.ESMTPcap(), (std::vector<std::string>{"SIZE-LIMIT"}));
         EXPECT_TRUE(c.ESMTPSize());
         // "SIZE-LIMIT" counts as SIZE announced, but it carries no digits, so there is no limit.
         EXPECT_EQ(c.MaxSize(), 0);
         return ok;
       },
       true,
       {"EHLO client.test"},
       250},
      {"EHLO refused: HELO, no AUTH, and with credentials the login fails",
       {Greet(kGreeting), Reply("500 what?\r\n"), Reply("250 hello\r\n")},
       WithUser,
       [](TSmtpClient& c) {
         bool ok = c.Login();
         EXPECT_FALSE(c.ESMTP());
         EXPECT_TRUE(c.ESMTPcap().empty());
         // HELO succeeded, but a session without EHLO offers no AUTH, so the credentials make the
         // login fail. The expected code 0 shows the failure is the client's own, not a server
         // reply.
         EXPECT_EQ(c.ResultString(), kNoEhloAuthText);
         return ok;
       },
       false,
       {"EHLO client.test", "HELO client.test"},
       0},
      {"EHLO refused: HELO, without credentials the login succeeds",
       {Greet(kGreeting), Reply("500 what?\r\n"), Reply("250 hello\r\n")},
       nullptr,
       Login,
       true,
       {"EHLO client.test", "HELO client.test"},
       250},
      {"EHLO and HELO refused",
       {Greet(kGreeting), Reply("500 no\r\n"), Reply("501 never\r\n")},
       nullptr,
       Login,
       false,
       {"EHLO client.test", "HELO client.test"},
       501},
      {"greeting refuses service", {Greet("554 go away\r\n")}, nullptr, Login, false, {}, 554},
      {"PLAIN first whatever the announced order; LOGIN after a refusal",
       {Greet(kGreeting), Reply("250-server.test\r\n250 AUTH LOGIN CRAM-MD5 PLAIN\r\n"),
        Reply("535 5.7.8 no\r\n"), Reply("334 VXNlcm5hbWU6\r\n"), Reply("334 UGFzc3dvcmQ6\r\n"),
        Reply("235 2.7.0 ok\r\n")},
       WithUser,
       [](TSmtpClient& c) {
         // The client sends PLAIN first although the server lists it last. After the 535 it moves
         // on to LOGIN, answering each 334 prompt with the Base64 user name and then the password.
         // CRAM-MD5 is never sent in this exchange.
         bool ok = c.Login();
         EXPECT_TRUE(c.AuthDone());
         return ok;
       },
       true,
       {"EHLO client.test", plain, "AUTH LOGIN", B64("alice"), B64("s3cret")},
       235},
      {"old AUTH= form gets LOGIN",
       {Greet(kGreeting), Reply("250-server.test\r\n250 AUTH=LOGIN\r\n"), Reply("334 x\r\n"),
        Reply("334 y\r\n"), Reply("235 ok\r\n")},
       WithUser,
       [](TSmtpClient& c) { return c.Login() && c.AuthDone(); },
       true,
       {"EHLO client.test", "AUTH LOGIN", B64("alice"), B64("s3cret")},
       235},
      {"no credentials, no AUTH",
       {Greet(kGreeting), Reply(kEhlo)},
       nullptr,
       [](TSmtpClient& c) { return c.Login() && !c.AuthDone(); },
       true,
       {"EHLO client.test"},
       250},
      {"every mechanism refused: the login fails",
       {Greet(kGreeting), Reply(kEhlo), Reply("535 no\r\n"), Reply("535 no\r\n")},
       WithUser,
       [](TSmtpClient& c) {
         // Both announced mechanisms are refused with 535; the failure kind is Reply and the
         // result code keeps the last 535.
         bool ok = c.Login();
         EXPECT_FALSE(c.AuthDone());
         EXPECT_EQ(c.LastFailure(), TSmtpFailure::Reply);
         return ok;
       },
       false,
       {"EHLO client.test", plain, "AUTH LOGIN"},
       535},
      {"LOGIN refused at the password",
       {Greet(kGreeting), Reply("250-server.test\r\n250 AUTH LOGIN\r\n"), Reply("334 a\r\n"),
        Reply("334 b\r\n"), Reply("535 5.7.8 bad\r\n")},
       WithUser,
       [](TSmtpClient& c) { return !c.Login() && !c.AuthDone(); },
       true,
       {"EHLO client.test", "AUTH LOGIN", B64("alice"), B64("s3cret")},
       535},
      {"STARTTLS announced but refused fails the login",
       {Greet(kGreeting), Reply("250-server.test\r\n250 STARTTLS\r\n"), Reply("454 not now\r\n")},
       [](TSmtpClient& c) { c.AutoTLS = true; },
       Login,
       false,
       {"EHLO client.test", "STARTTLS"},
       454},
      {"credentials but no known mechanism: nothing sent, the login fails",
       {Greet(kGreeting), Reply("250-server.test\r\n250 AUTH XOAUTH2\r\n")},
       WithUser,
       [](TSmtpClient& c) { return !c.Login() && c.ResultString() == kNoAuthMechanismText; },
       true,
       {"EHLO client.test"},
       0},
      {"STARTTLS not announced, no credentials: the connection stays plain",
       {Greet(kGreeting), Reply(kEhlo)},
       [](TSmtpClient& c) { c.AutoTLS = true; },
       [](TSmtpClient& c) { return c.Login() && !c.Sock().SSL().SSLEnabled(); },
       true,
       {"EHLO client.test"},
       250},
      {"STARTTLS offered but AutoTLS off",
       {Greet(kGreeting), Reply("250-s\r\n250 STARTTLS\r\n")},
       nullptr,
       Login,
       true,
       {"EHLO client.test"},
       250},
  };
  // Sessions with "refused" in their names expect codes taken from the last reply, not a
  // connection error.
  RunSessions(sessions);
}

// CRAM-MD5 is the only mechanism offered. The client answers the single 334 challenge with one
// line and nothing else.
TEST(SmtpLogin, CramMd5AnswersTheChallenge) {
  // RFC 2195's own example exchange.
  test::ScriptedServer server(
      {Greet(kGreeting), Reply("250-server.test\r\n250 AUTH CRAM-MD5\r\n"),
       Reply("334 PDE4OTYuNjk3MTcwOTUyQHBvc3RvZmZpY2UucmVzdG9uLm1jaS5uZXQ+\r\n"),
       Reply("235 ok\r\n")});
  TSmtpClient c;
  Configure(c, server.port());
  c.UserName = "tim";
  c.Password = "tanstaaftanstaaf";
  EXPECT_TRUE(c.Login());
  EXPECT_TRUE(c.AuthDone());
  // The answer line is fixed, so any change in how the challenge is read or the digest formed
  // shows up here.
  EXPECT_EQ(server.received(),
            (std::vector<std::string>{"EHLO client.test", "AUTH CRAM-MD5",
                                      "dGltIGI5MTNhNjAyYzdlZGE3YTQ5NWI0ZTZlNzMzNGQzODkw"}));
}

// The SIZE limit is read only from digits: a value with anything else, or
// too large for 32 bits, gives no limit (0) while SIZE stays announced.
TEST(SmtpLogin, SizeLimitTakesOnlyDigits) {
  struct Case {
    const char* cap;
    int32_t maxSize;
  };
  // Only plain decimal digits, optionally followed by spaces, give a limit. 2147483647 is the
  // largest int32_t and is kept; one more gives 0. A sign, exponent, hex prefix, letter or inner
  // space gives 0 as well.
  const Case cases[] = {
      {"SIZE 1000", 1000},
      {"SIZE 35882577  ", 35882577},
      {"SIZE", 0},
      {"SIZE 12a", 0},
      {"SIZE -5", 0},
      {"SIZE +5", 0},
      {"SIZE 1e6", 0},
      {"SIZE 0x10", 0},
      {"SIZE 2147483647", 2147483647},
      {"SIZE 2147483648", 0},
      {"SIZE 99999999999", 0},
      {"SIZE 1 000", 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.cap);
    test::ScriptedServer server(
        {Greet(kGreeting), Reply(std::string("250-server.test\r\n250 ") + k.cap + "\r\n")});
    TSmtpClient c;
    Configure(c, server.port());
    ASSERT_TRUE(c.Login());
    EXPECT_TRUE(c.ESMTPSize());
    // ESMTPSize stays true in every case, even when the value is refused.
    EXPECT_EQ(c.MaxSize(), k.maxSize);
  }
}

// A session already past EHLO, for the envelope and data commands.
std::vector<test::Step> Opened(std::vector<test::Step> rest, const char* ehlo = kEhlo) {
  // Prepends the greeting and the EHLO reply, by default kEhlo, so rest holds only the replies to
  // the commands under test.
  std::vector<test::Step> s = {Greet(kGreeting), Reply(ehlo)};
  s.insert(s.end(), rest.begin(), rest.end());
  return s;
}

TEST(SmtpEnvelope, ParametersAndRefusals) {
  std::vector<Session> sessions = {
      {"SIZE only when announced and positive",
       Opened({Reply("250 ok\r\n"), Reply("250 ok\r\n")}),
       nullptr,
       [](TSmtpClient& c) {
         // Size 0 adds no SIZE parameter, but 1234 is sent as SIZE=1234 although kEhlo announced
         // 1000. MailFrom sends the value without comparing it to MaxSize.
         return c.Login() && c.MailFrom("a@x.test", 0) && c.MailFrom("a@x.test", 1234);
       },
       true,
       {"EHLO client.test", "MAIL FROM:<a@x.test>", "MAIL FROM:<a@x.test> SIZE=1234"},
       250},
      {"no SIZE announced, none sent",
       Opened({Reply("250 ok\r\n")}, "250 server.test\r\n"),
       nullptr,
       [](TSmtpClient& c) { return c.Login() && c.MailFrom("a@x.test", 1234); },
       true,
       {"EHLO client.test", "MAIL FROM:<a@x.test>"},
       250},
      {"delivery status notification parameters",
       Opened({Reply("250 ok\r\n"), Reply("250 ok\r\n")}),
       [](TSmtpClient& c) {
         // With notifications set, MAIL FROM carries RET=FULL, and each RCPT carries NOTIFY plus
         // ORCPT built as rfc822;address.
         c.DeliveryStatusNotification = {dsnSucecess, dsnFailure};
       },
       [](TSmtpClient& c) {
         return c.Login() && c.MailFrom("a@x.test", 0) && c.MailTo("r@y.test");
       },
       true,
       {"EHLO client.test", "MAIL FROM:<a@x.test> RET=FULL",
        "RCPT TO:<r@y.test> NOTIFY=SUCCESS,FAILURE ORCPT=rfc822;r@y.test"},
       250},
      {"every notification, in fixed order",
       Opened({Reply("250 ok\r\n")}),
       [](TSmtpClient& c) {
         // Set here as delay, success, failure, but sent as SUCCESS,FAILURE,DELAY. The order on
         // the wire does not follow the set's order.
         c.DeliveryStatusNotification = {dsnDelay, dsnSucecess, dsnFailure};
       },
       [](TSmtpClient& c) { return c.Login() && c.MailTo("r@y.test"); },
       true,
       {"EHLO client.test",
        "RCPT TO:<r@y.test> NOTIFY=SUCCESS,FAILURE,DELAY ORCPT=rfc822;r@y.test"},
       250},
      {"sender refused, with its enhanced code",
       Opened({Reply("550 5.7.1 Relaying denied\r\n")}),
       nullptr,
       [](TSmtpClient& c) {
         // ResultString is the whole reply line without CR LF. The three enhanced code parts and
         // their text come from that same line.
         bool ok = c.Login() && c.MailFrom("a@x.test", 10);
         EXPECT_EQ(c.ResultString(), "550 5.7.1 Relaying denied");
         EXPECT_EQ(c.EnhCode1(), 5);
         EXPECT_EQ(c.EnhCode2(), 7);
         EXPECT_EQ(c.EnhCode3(), 1);
         EXPECT_EQ(c.EnhCodeString(), "Permanent Failure-Delivery not authorized, message refused");
         return ok;
       },
       false,
       {"EHLO client.test", "MAIL FROM:<a@x.test> SIZE=10"},
       550},
      {"recipient refused",
       Opened({Reply("250 ok\r\n"), Reply("550 5.1.1 unknown user\r\n")}),
       nullptr,
       [](TSmtpClient& c) {
         return c.Login() && c.MailFrom("a@x.test", 0) && c.MailTo("nobody@y.test");
       },
       false,
       {"EHLO client.test", "MAIL FROM:<a@x.test>", "RCPT TO:<nobody@y.test>"},
       550},
      {"DATA refused",
       Opened({Reply("554 no data for you\r\n")}),
       nullptr,
       [](TSmtpClient& c) { return c.Login() && c.MailData({"x"}); },
       false,
       {"EHLO client.test", "DATA"},
       554},
      {"message refused after the data",
       Opened({Reply("354 go\r\n"), Data("552 5.3.4 too big\r\n")}),
       nullptr,
       [](TSmtpClient& c) { return c.Login() && c.MailData({"x"}); },
       false,
       {"EHLO client.test", "DATA"},
       552},
      {"the other commands",
       Opened({Reply("250 reset\r\n"), Reply("250 ok\r\n"), Reply("251 queued\r\n"),
               Reply("252 cannot verify\r\n"), Reply("502 no\r\n")}),
       nullptr,
       [](TSmtpClient& c) {
         // 251 from ETRN and 252 from VRFY both count as success, while 502 fails. ResultCode then
         // holds the last reply, 502.
         return c.Login() && c.Reset() && c.NoOp() && c.Etrn("example.test") && c.Verify("bob") &&
                !c.Verify("carol");
       },
       true,
       {"EHLO client.test", "RSET", "NOOP", "ETRN example.test", "VRFY bob", "VRFY carol"},
       502},
      {"QUIT answered oddly still closes",
       Opened({Reply("250 bye?\r\n")}),
       nullptr,
       [](TSmtpClient& c) {
         // Logout reports false because QUIT got 250 instead of 221, yet the socket is closed all
         // the same.
         bool ok = c.Login() && c.Logout();
         EXPECT_EQ(c.Sock().Socket(), os::kInvalidHandle);
         return ok;
       },
       false,
       {"EHLO client.test", "QUIT"},
       250},
      {"QUIT; commands afterwards fail at once",
       Opened({Reply("221 bye\r\n")}),
       nullptr,
       [](TSmtpClient& c) {
         // After Logout nothing more reaches the server (the commands end at QUIT). NoOp fails at
         // once and resets ResultCode to 0.
         bool ok = c.Login() && c.Logout();
         EXPECT_EQ(c.Sock().Socket(), os::kInvalidHandle);
         EXPECT_FALSE(c.NoOp());
         EXPECT_EQ(c.ResultCode(), 0);
         return ok;
       },
       true,
       {"EHLO client.test", "QUIT"},
       0},
  };
  RunSessions(sessions);
}

TEST(SmtpData, DotStuffingAndBatches) {
  test::ScriptedServer server(Opened({Reply("354 go\r\n"), Data("250 2.0.0 queued\r\n")}));
  TSmtpClient c;
  Configure(c, server.port());
  std::vector<int> sends;
  // Records the length of every write, so the test can check how the data is split into sends.
  c.Sock().OnMonitor = [&](TBaseSocket*, bool writing, const void*, int len) {
    if (writing) sends.push_back(len);
  };
  ASSERT_TRUE(c.Login());
  // Drops the EHLO write so only the DATA phase is counted.
  sends.clear();
  // Lines starting with a dot gain one more: "." becomes "..", ".abc" becomes "..abc" and "..x"
  // becomes "...x". The empty line is kept as a bare CR LF.
  std::vector<std::string> lines = {".", ".abc", "", "plain", "..x"};
  for (int i = 0; i < 30; ++i) lines.push_back(std::string(100, 'a' + i % 26));
  lines.push_back(std::string(2000, 'L'));
  lines.push_back("end");
  EXPECT_TRUE(c.MailData(lines));
  EXPECT_EQ(c.ResultString(), "250 2.0.0 queued");

  // server.data() holds the stuffed lines but not the closing dot, as EmptyMessageIsJustTheDot
  // also shows.
  std::string want = "..\r\n..abc\r\n\r\nplain\r\n...x\r\n";
  for (int i = 0; i < 30; ++i) want += std::string(100, 'a' + i % 26) + "\r\n";
  want += std::string(2000, 'L') + "\r\nend\r\n";
  EXPECT_EQ(server.data(), want);
  // "DATA", then batches that stop short of 1500 characters, the long line
  // on its own, and the final dot.
  const int head = 4 + 7 + 2 + 7 + 6;  // the five short lines, stuffed, with CR LF
  // 6 is "DATA\r\n" and head is 26. Then 26 + 14 * 102 = 1454, and one more line would pass 1500.
  // The next 14 lines make 1428, and the last 2 make 204. The 2002-byte line is sent alone, then
  // "end\r\n" (5) and ".\r\n" (3).
  std::vector<int> wantSends = {6, head + 14 * 102, 14 * 102, 2 * 102, 2002, 5, 3};
  EXPECT_EQ(sends, wantSends);
}

TEST(SmtpData, EmptyMessageIsJustTheDot) {
  test::ScriptedServer server(Opened({Reply("354 go\r\n"), Data("250 ok\r\n")}));
  TSmtpClient c;
  Configure(c, server.port());
  ASSERT_TRUE(c.Login());
  // With no lines, only DATA and the closing dot go out, so the server records no data.
  EXPECT_TRUE(c.MailData(std::vector<std::string>{}));
  EXPECT_EQ(server.data(), "");
}

// Each fault must end the action with false within kWait. The socket error tells the stall, close
// and endless-line cases apart.
TEST(SmtpFaults, EachEndsWithinTheTimeOut) {
  struct Fault {
    const char* name;
    std::vector<test::Step> script;
    std::function<bool(TSmtpClient&)> act;
    int sockError;
    const char* resultString;
  } faults[] = {
      {"server never greets", {Silent(After::Stall)}, Login, 10060, ""},
      {"closes in the middle of the EHLO reply",
       {Greet(kGreeting), Reply("250-server.test\r\n250-SIZE 100\r\n", After::Close)},
       Login,
       10054,
       ""},
      {"closes in the middle of a reply line", {Greet("220 serv", After::Close)}, Login, 10054, ""},
      {"endless greeting line", {Silent(After::EndlessLine)}, Login, 10055, ""},
      {"garbage greeting", {Greet("hello there\r\n")}, Login, 0, "hello there"},
      {"stalls after MAIL FROM", Opened({Reply("", After::Stall)}),
       [](TSmtpClient& c) { return c.Login() && c.MailFrom("a@x.test", 1); }, 10060, ""},
      {"stalls in the middle of a multi-line reply",
       {Greet(kGreeting), Reply("250-server.test\r\n", After::Stall)},
       Login,
       10060,
       ""},
  };
  for (const auto& f : faults) {
    SCOPED_TRACE(f.name);
    test::ScriptedServer server(f.script);
    TSmtpClient c;
    Configure(c, server.port());
    EXPECT_FALSE(f.act(c));
    // ResultCode is 0 in every fault. Even the garbage greeting has no three-digit code, though
    // its text is kept in ResultString.
    EXPECT_EQ(c.ResultCode(), 0);
    EXPECT_EQ(c.ResultString(), f.resultString);
    EXPECT_EQ(c.Sock().LastError(), f.sockError) << c.Sock().LastErrorDesc();
  }
}

TEST(SmtpFaults, ConnectionRefusedKeepsTheEarlierReply) {
  int port;
  {
    // This server is destroyed when the block ends, leaving its port with no listener.
    test::ScriptedServer server(Opened({Reply("221 bye\r\n")}));
    port = server.port();
    TSmtpClient c;
    Configure(c, port);
    ASSERT_TRUE(c.Login());
    ASSERT_TRUE(c.Logout());
  }
  TSmtpClient c;
  Configure(c, port);
  // A second server gives the same client a successful session, so ResultString holds "250 first"
  // before the failing connect.
  test::ScriptedServer other({Greet(kGreeting), Reply("250 first\r\n")});
  c.TargetPort = std::to_string(other.port());
  ASSERT_TRUE(c.Login());
  c.TargetPort = std::to_string(port);  // nobody listens there any more
  EXPECT_FALSE(c.Login());
  // The refused connect sets only the socket error; the reply text of the earlier session is left
  // as it was.
  EXPECT_EQ(c.Sock().LastError(), 10061);
  EXPECT_EQ(c.ResultString(), "250 first");
}

TEST(SmtpLogin, RepeatedLoginIsAReconnect) {
  test::ScriptedServer server(
      // The first session's end waits for the client to close its connection.
      {Greet(kGreeting), Reply(kEhlo, After::Stall), Greet(kGreeting), Reply("250 second\r\n")});
  TSmtpClient c;
  Configure(c, server.port());
  ASSERT_TRUE(c.Login());
  EXPECT_TRUE(c.ESMTPSize());
  // A second Login on an open session makes a new connection instead of reusing the old one. The
  // server counts two connections and receives EHLO twice.
  ASSERT_TRUE(c.Login());
  EXPECT_FALSE(c.ESMTPSize());  // the capabilities are those of the new session
  EXPECT_EQ(server.connections(), 2);
  EXPECT_EQ(server.received(), (std::vector<std::string>{"EHLO client.test", "EHLO client.test"}));
}

// Code page 1252 is forced, so the expected wire bytes are fixed whatever the machine's settings.
TEST(SmtpLogin, TextGoesOutInTheAnsiCodePage) {
  // Internal text is UTF-8; the wire carries the system's 8-bit code page,
  // and so do the credentials before Base64.
  codepage::OverrideAnsi(1252);
  // The greeting carries a byte from the 8-bit code page; the login must still accept it.
  test::ScriptedServer server({Greet("220 servi\xe7o pronto\r\n"),
                               Reply("250-server.test\r\n250 AUTH LOGIN\r\n"), Reply("334 a\r\n"),
                               Reply("334 b\r\n"), Reply("235 ok\r\n"), Reply("250 ok\r\n")});
  TSmtpClient c;
  Configure(c, server.port());
  // Five UTF-8 bytes here become four bytes on the wire. The expected Base64 is of "jo\xe3o", not
  // of the UTF-8 form.
  c.UserName = "jo\xc3\xa3o";  // "joão"
  c.Password = "ma\xc3\xa7\xc3\xa3";
  ASSERT_TRUE(c.Login());
  EXPECT_TRUE(c.AuthDone());
  EXPECT_TRUE(c.MailFrom("jos\xc3\xa9@example.test", 0));
  EXPECT_EQ(server.received(),
            (std::vector<std::string>{"EHLO client.test", "AUTH LOGIN", B64("jo\xe3o"),
                                      B64("ma\xe7\xe3"), "MAIL FROM:<jos\xe9@example.test>"}));
  codepage::OverrideAnsi(0);
}

TEST(SmtpLogin, BindsTheConfiguredInterface) {
  test::ScriptedServer server({Greet(kGreeting), Reply(kEhlo)});
  TSmtpClient c;
  Configure(c, server.port());
  // Binding to loopback is checked through the local address the connected socket reports.
  c.IPInterface = "127.0.0.1";
  ASSERT_TRUE(c.Login()) << c.Sock().LastErrorDesc();
  EXPECT_EQ(c.Sock().GetLocalSinIP(), "127.0.0.1");
}

TEST(SmtpClientDefaults, StartValues) {
  TSmtpClient c;
  // The default wait is 60000, which is why every test sets kWait through Configure.
  EXPECT_EQ(c.Timeout, 60000);
  EXPECT_EQ(c.TargetPort, "25");
  EXPECT_EQ(c.TargetHost, "127.0.0.1");
  EXPECT_EQ(c.IPInterface, "0.0.0.0");
  // With no SystemName set, EHLO would carry the socket's local name.
  EXPECT_EQ(c.SystemName, c.Sock().LocalName());
  EXPECT_TRUE(c.Sock().ConvertLineEnd);
  // The socket's Owner points back at the client that holds it.
  EXPECT_EQ(c.Sock().Owner, &c);
  EXPECT_EQ(c.Sock().MaxLineLength, 65536);
  EXPECT_EQ(c.ResultCode(), 0);
  EXPECT_FALSE(c.AutoTLS);
  EXPECT_FALSE(c.FullSSL);
}

}  // namespace
}  // namespace kurno::smtp
