// The delivery against the scripted peer: the commands sent, the statuses in
// order, the retry rule, the error texts with the server's reply, and what
// is left of the message afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "mailer_support.h"
#include "net/support/scripted_server.h"

namespace kurno::mailer {
namespace {

using test::After;
using test::Data;
using test::Greet;
using test::Reply;
using test::Step;
using testing::PointAt;
using testing::Recorder;
using S = TMailStatus;

const char* kGreeting = "220 server.test ESMTP\r\n";
// Advertises DSN, which DeliveryConfirmation requires; the next reply lacks it to provoke that
// refusal.
const char* kEhlo = "250-server.test\r\n250-SIZE 1000000\r\n250 DSN\r\n";
const char* kEhloNoDsn = "250-server.test\r\n250 SIZE 1000000\r\n";

// A message with one recipient of each kind.
void FillMessage(TMailer& m) {
  // One recipient per kind, so RCPT commands go To, CC, BCC, in the order kAllCommands lists them.
  m.From = "ana@example.test";
  m.Subject = "Pedido 42";
  m.AltBody = {"Segue o pedido."};
  m.AddAddress("bob@example.test");
  m.AddCC("carla@example.test");
  m.AddBCC("dora@example.test");
}

// The greeting and EHLO reply every full session starts with; tests append replies from MAIL FROM
// onward.
std::vector<Step> Opening() {
  return {Greet(kGreeting), Reply(kEhlo)};
}

std::vector<Step> Concat(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A full session's commands in order. ExpectCommands checks only the first count of them, so a
// case that stops early compares only what was sent.
const std::vector<std::string> kAllCommands = {
    "EHLO client.test",
    "MAIL FROM:<ana@example.test> SIZE=",  // compared by prefix
    "RCPT TO:<bob@example.test>",
    "RCPT TO:<carla@example.test>",
    "RCPT TO:<dora@example.test>",
    "DATA",
    "QUIT",
};

void ExpectCommands(const std::vector<std::string>& got, size_t count) {
  ASSERT_EQ(got.size(), count);
  for (size_t i = 0; i < count; ++i) {
    // rfind at position 0 is a prefix test, needed for MAIL FROM, whose SIZE value depends on the
    // composed text.
    EXPECT_EQ(got[i].rfind(kAllCommands[i], 0), 0u) << got[i] << " / " << kAllCommands[i];
  }
}

// Holds after success and failure alike: message fields, recipients, attachments and priority are
// reset while From stays, so the next message starts empty on the same settings.
void ExpectCleared(TMailer& m) {
  EXPECT_TRUE(m.Subject.empty());
  EXPECT_TRUE(m.AltBody.empty());
  EXPECT_TRUE(m.BCC.empty());
  EXPECT_TRUE(m.MimeMessage().Header().ToList.empty());
  EXPECT_TRUE(m.MimeMessage().Header().CCList.empty());
  EXPECT_EQ(m.Attachments().Count(), 0);
  EXPECT_EQ(m.Priority(), mime::TMessagePriority::MP_unknown);
  // The configuration stays.
  EXPECT_EQ(m.From, "ana@example.test");
}

TEST(MailerDelivery, SuccessWalksEveryStatusAndClears) {
  // One reply per command: MAIL FROM, three RCPT, 354 to DATA, a Data step answering after the
  // message body, and 221 to QUIT.
  test::ScriptedServer server(Concat(
      Opening(),
      {Reply("250 2.1.0 ok\r\n"), Reply("250 ok\r\n"), Reply("250 ok\r\n"), Reply("250 ok\r\n"),
       Reply("354 go on\r\n"), Data("250 queued\r\n"), Reply("221 bye\r\n")}));
  TMailer m;
  PointAt(m, server.port());
  Recorder r;
  r.Attach(m);
  FillMessage(m);
  m.Send(false);
  // Eleven statuses, with one send status per recipient kind; the before and after events each
  // fire once.
  EXPECT_EQ(r.statuses,
            (std::vector<S>{S::pmsStartProcess, S::pmsConfigHeaders, S::pmsAddingMimeParts,
                            S::pmsLoginSMTP, S::pmsStartSends, S::pmsSendTo, S::pmsSendCC,
                            S::pmsSendBCC, S::pmsSendData, S::pmsLogoutSMTP, S::pmsDone}));
  EXPECT_EQ(r.before, 1);
  EXPECT_EQ(r.after, 1);
  EXPECT_TRUE(r.errors.empty());
  ExpectCommands(server.received(), 7);
  // The declared size is the composed message's.
  EXPECT_EQ(server.received()[1],
            "MAIL FROM:<ana@example.test> SIZE=" + std::to_string(m.ComposedMessage().TextSize()));
  // The message went whole, and the blind copy is in no header.
  EXPECT_EQ(server.data().size(), m.ComposedMessage().TextSize());
  // dora@ is the BCC address: it goes in a RCPT command but never in the message text.
  EXPECT_EQ(server.data().find("dora@"), std::string::npos);
  ExpectCleared(m);
  // What was just sent can still be saved.
  std::ostringstream saved;
  EXPECT_TRUE(m.SaveToStream(saved));
  // Clearing leaves the composed message, so a save after the send writes the exact bytes the
  // server got.
  EXPECT_EQ(saved.str(), server.data());
}

struct FailureCase {
  const char* name;
  std::vector<Step> after;  // the steps after the opening
  size_t commands;          // how many commands the server saw
  std::vector<S> tail;      // statuses after pmsLoginSMTP
  // The whole error: a fixed sentence naming the failed step, CRLF, then the server's reply
  // without its own line break.
  std::string text;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class MailerFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(MailerFailure, EndsOnTheErrorPathWithTheReply) {
  const FailureCase& c = GetParam();
  test::ScriptedServer server(Concat(Opening(), c.after));
  TMailer m;
  PointAt(m, server.port());
  // One attempt, so a refused MAIL FROM ends the send; the default of three would send it again.
  m.Attempts = 1;
  Recorder r;
  r.Attach(m);
  FillMessage(m);
  try {
    m.Send(false);
    FAIL() << "no error";
  } catch (const EMailError& e) {
    // Recorder leaves throwIt true, so the handler lets the error out as EMailError with the same
    // text.
    EXPECT_EQ(std::string(e.what()), c.text);
  }
  // Every failure passes the first four statuses, then the case's tail, then pmsError. The after
  // event never fires on this path, yet the message is cleared as after a success.
  std::vector<S> expected = {S::pmsStartProcess, S::pmsConfigHeaders, S::pmsAddingMimeParts,
                             S::pmsLoginSMTP};
  expected.insert(expected.end(), c.tail.begin(), c.tail.end());
  expected.push_back(S::pmsError);
  EXPECT_EQ(r.statuses, expected);
  EXPECT_EQ(r.errors, std::vector<std::string>{c.text});
  EXPECT_EQ(r.after, 0);
  EXPECT_EQ(m.GetLastSmtpError(), c.text);
  ExpectCommands(server.received(), c.commands);
  ExpectCleared(m);
}

// Each case fails one step later. Both data cases send six commands and give the same sentence, so
// a refused DATA and a refusal after the body count as one step. A refused QUIT after a queued
// message still ends in an error.
INSTANTIATE_TEST_SUITE_P(
    EachStep, MailerFailure,
    ::testing::Values(
        FailureCase{"sender",
                    {Reply("550 5.1.7 sender refused\r\n")},
                    2,
                    {S::pmsStartSends},
                    "SMTP Error: Unable to send MailFrom.\r\n550 5.1.7 sender refused"},
        FailureCase{"to",
                    {Reply("250 ok\r\n"), Reply("550 5.1.1 no such user\r\n")},
                    3,
                    {S::pmsStartSends, S::pmsSendTo},
                    "SMTP Error: Unable to send MailTo.\r\n550 5.1.1 no such user"},
        FailureCase{"cc",
                    {Reply("250 ok\r\n"), Reply("250 ok\r\n"), Reply("550 5.1.1 no carla\r\n")},
                    4,
                    {S::pmsStartSends, S::pmsSendTo, S::pmsSendCC},
                    "SMTP Error: Unable to send CC list.\r\n550 5.1.1 no carla"},
        FailureCase{"bcc",
                    {Reply("250 ok\r\n"), Reply("250 ok\r\n"), Reply("250 ok\r\n"),
                     Reply("550 5.1.1 no dora\r\n")},
                    5,
                    {S::pmsStartSends, S::pmsSendTo, S::pmsSendCC, S::pmsSendBCC},
                    "SMTP Error: Unable to send BCC list.\r\n550 5.1.1 no dora"},
        FailureCase{"data command",
                    {Reply("250 ok\r\n"), Reply("250 ok\r\n"), Reply("250 ok\r\n"),
                     Reply("250 ok\r\n"), Reply("554 5.3.0 no data today\r\n")},
                    6,
                    {S::pmsStartSends, S::pmsSendTo, S::pmsSendCC, S::pmsSendBCC, S::pmsSendData},
                    "SMTP Error: Unable to send Mail data.\r\n554 5.3.0 no data today"},
        FailureCase{
            "data refused",
            {Reply("250 ok\r\n"), Reply("250 ok\r\n"), Reply("250 ok\r\n"), Reply("250 ok\r\n"),
             Reply("354 go\r\n"), Data("552 5.3.4 message too big\r\n")},
            6,
            {S::pmsStartSends, S::pmsSendTo, S::pmsSendCC, S::pmsSendBCC, S::pmsSendData},
            "SMTP Error: Unable to send Mail data.\r\n552 5.3.4 message too big"},
        FailureCase{
            "logout",
            {Reply("250 ok\r\n"), Reply("250 ok\r\n"), Reply("250 ok\r\n"), Reply("250 ok\r\n"),
             Reply("354 go\r\n"), Data("250 queued\r\n"), Reply("500 what\r\n")},
            7,
            {S::pmsStartSends, S::pmsSendTo, S::pmsSendCC, S::pmsSendBCC, S::pmsSendData,
             S::pmsLogoutSMTP},
            "SMTP Error: Unable to Logout.\r\n500 what"}),
    [](const auto& info) {
      // gtest allows only letters, digits and underscores in parameter names.
      std::string n = info.param.name;
      for (char& ch : n) {
        if (ch == ' ') ch = '_';
      }
      return n;
    });

// Login has its own opening: the greeting itself refuses.
TEST(MailerDelivery, LoginRefusedByTheGreeting) {
  // The server greets with 554 and closes; the login error carries that greeting as its reply.
  test::ScriptedServer server({Greet("554 5.7.1 go away\r\n", After::Close)});
  TMailer m;
  PointAt(m, server.port());
  m.Attempts = 1;
  Recorder r;
  r.Attach(m);
  FillMessage(m);
  EXPECT_THROW(m.Send(false), EMailError);
  EXPECT_EQ(m.GetLastSmtpError(), "SMTP Error: Unable to Login.\r\n554 5.7.1 go away");
  EXPECT_EQ(r.statuses.back(), S::pmsError);
  EXPECT_EQ(r.statuses[r.statuses.size() - 2], S::pmsLoginSMTP);
}

// The default three attempts repeat MAIL FROM only: two 451 replies and a 250 fill entries 1 to 3,
// all on one connection. The transient refusals leave no error text behind.
TEST(MailerDelivery, SenderRefusedTwiceSucceedsOnTheThirdTryOnOneConnection) {
  test::ScriptedServer server(Concat(
      Opening(),
      {Reply("451 4.3.0 try again\r\n"), Reply("451 4.3.0 try again\r\n"), Reply("250 ok\r\n"),
       Reply("250 ok\r\n"), Reply("354 go\r\n"), Data("250 queued\r\n"), Reply("221 bye\r\n")}));
  TMailer m;
  PointAt(m, server.port());
  ASSERT_EQ(m.Attempts, 3);
  m.From = "ana@example.test";
  m.AddAddress("bob@example.test");
  m.Send(false);
  const auto got = server.received();
  ASSERT_EQ(got.size(), 7u);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(got[i].rfind("MAIL FROM:<ana@example.test>", 0), 0u);
  EXPECT_EQ(server.connections(), 1);
  EXPECT_TRUE(m.GetLastSmtpError().empty());
}

// With no attempt the server is never dialed, yet all eleven statuses run to pmsDone, the after
// event fires and the message is cleared.
TEST(MailerDelivery, AttemptsZeroSendsNothingAndStillFinishes) {
  test::ScriptedServer server({Greet(kGreeting)});
  TMailer m;
  PointAt(m, server.port());
  m.Attempts = 0;
  Recorder r;
  r.Attach(m);
  FillMessage(m);
  m.Send(false);
  EXPECT_EQ(r.statuses.back(), S::pmsDone);
  EXPECT_EQ(r.statuses.size(), 11u);
  EXPECT_EQ(r.after, 1);
  EXPECT_EQ(server.connections(), 0);
  ExpectCleared(m);
}

// The default host is the loopback address. An empty one fails with its own text right after
// pmsLoginSMTP, five statuses in all.
TEST(MailerDelivery, EmptyHostFailsAfterLoginStatus) {
  TMailer m;
  EXPECT_EQ(m.Host(), "127.0.0.1");
  m.SetHost("");
  Recorder r;
  r.Attach(m);
  FillMessage(m);
  try {
    m.Send(false);
    FAIL();
  } catch (const EMailError& e) {
    EXPECT_STREQ(e.what(), "SMTP Error: Server not informed");
  }
  EXPECT_EQ(r.statuses.size(), 5u);
  EXPECT_EQ(r.statuses[3], S::pmsLoginSMTP);
  EXPECT_EQ(r.statuses[4], S::pmsError);
  ExpectCleared(m);
}

// With throwIt false the handler sets its flag to false, and Send throws EMailAbort instead of
// EMailError. The second Greet starts the connection the second send uses.
TEST(MailerDelivery, HandlerThatSwallowsGivesTheSilentAbortAndKeepsTheText) {
  // First an error swallowed by the handler, then a success on the same
  // component: the text of the error stays.
  test::ScriptedServer server(
      Concat(Opening(), {Reply("550 5.1.7 sender refused\r\n"), Reply("500 unexpected\r\n"),
                         Greet(kGreeting), Reply(kEhlo), Reply("250 ok\r\n"), Reply("250 ok\r\n"),
                         Reply("354 go\r\n"), Data("250 queued\r\n"), Reply("221 bye\r\n")}));
  TMailer m;
  PointAt(m, server.port());
  m.Attempts = 1;
  Recorder r;
  r.Attach(m, /*throwIt=*/false);
  FillMessage(m);
  EXPECT_THROW(m.Send(false), EMailAbort);
  const std::string text = "SMTP Error: Unable to send MailFrom.\r\n550 5.1.7 sender refused";
  EXPECT_EQ(m.GetLastSmtpError(), text);
  ExpectCleared(m);
  // The failed send cleared the recipients, so one is added again; From stays. After this success
  // the old error text remains, and the after event counts only this send.
  m.AddAddress("bob@example.test");
  m.Send(false);
  EXPECT_EQ(m.GetLastSmtpError(), text);
  EXPECT_EQ(r.after, 1);
}

TEST(MailerDelivery, DeliveryConfirmationNeedsDsn) {
  {
    // The reply lacks DSN, so with DeliveryConfirmation on the send fails with the DSN text.
    test::ScriptedServer server({Greet(kGreeting), Reply(kEhloNoDsn)});
    TMailer m;
    PointAt(m, server.port());
    m.DeliveryConfirmation = true;
    FillMessage(m);
    try {
      m.Send(false);
      FAIL();
    } catch (const EMailError& e) {
      EXPECT_STREQ(e.what(),
                   "SMTP Error: The SMTP Server does not support Delivery Status Notification");
    }
    EXPECT_EQ(server.received().size(), 1u);  // EHLO only: no sender was sent
  }
  {
    // With DSN: the envelope asks for it, and the next message without the
    // option asks for nothing.
    std::vector<Step> session = {Greet(kGreeting),
                                 Reply(kEhlo),
                                 Reply("250 ok\r\n"),
                                 Reply("250 ok\r\n"),
                                 Reply("354 go\r\n"),
                                 Data("250 queued\r\n"),
                                 Reply("221 bye\r\n", After::Close)};
    // Each session closes after 221, so the second Send connects again; five commands each make
    // ten. Entries 1 and 2 carry RET=FULL and NOTIFY with ORCPT, while entries 6 and 7, from the
    // second session, carry none.
    test::ScriptedServer server(Concat(session, session));
    TMailer m;
    PointAt(m, server.port());
    m.From = "ana@example.test";
    m.DeliveryConfirmation = true;
    m.AddAddress("bob@example.test");
    m.Send(false);
    m.DeliveryConfirmation = false;
    m.AddAddress("bob@example.test");
    m.Send(false);
    const auto got = server.received();
    ASSERT_EQ(got.size(), 10u);
    EXPECT_NE(got[1].find(" RET=FULL"), std::string::npos);
    EXPECT_EQ(got[2],
              "RCPT TO:<bob@example.test> NOTIFY=SUCCESS,FAILURE ORCPT=rfc822;bob@example.test");
    EXPECT_EQ(got[6].find("RET="), std::string::npos);
    EXPECT_EQ(got[7], "RCPT TO:<bob@example.test>");
  }
}

TEST(MailerDelivery, StallPastTimeOutAndDroppedConnectionEndTheSend) {
  struct Case {
    const char* name;
    Step sender;
    Step after;
    const char* prefix;
  } cases[] = {
      {"stall", Reply("", After::Stall), Reply(""), "SMTP Error: Unable to send MailFrom.\r\n"},
      {"drop", Reply("250 ok\r\n", After::Close), Reply(""),
       "SMTP Error: Unable to send MailTo.\r\n"},
  };
  // In "stall" no reply ever comes to MAIL FROM, so the 200 ms TimeOut ends the sender step. In
  // "drop" MAIL FROM is accepted and the connection closes, so the first RCPT fails. Either way,
  // text follows the line break.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScriptedServer server(Concat(Opening(), {c.sender}));
    TMailer m;
    PointAt(m, server.port(), /*timeOutMs=*/200);
    m.Attempts = 1;
    FillMessage(m);
    EXPECT_THROW(m.Send(false), EMailError);
    // No reply came: the text names what the transport saw.
    EXPECT_EQ(m.GetLastSmtpError().rfind(c.prefix, 0), 0u) << m.GetLastSmtpError();
    EXPECT_GT(m.GetLastSmtpError().size(), std::string(c.prefix).size());
  }
}

TEST(MailerDelivery, ThousandRecipients) {
  std::vector<Step> script = Opening();
  script.push_back(Reply("250 ok\r\n"));
  for (int i = 0; i < 1000; ++i) script.push_back(Reply("250 ok\r\n"));
  script.push_back(Reply("354 go\r\n"));
  script.push_back(Data("250 queued\r\n"));
  script.push_back(Reply("221 bye\r\n"));
  test::ScriptedServer server(script);
  TMailer m;
  PointAt(m, server.port());
  m.From = "ana@example.test";
  std::string list;
  // The trailing ';' is dropped so no empty address is added, and AddBCC splits the string into
  // 1000 entries.
  for (int i = 0; i < 1000; ++i) list += "r" + std::to_string(i) + "@example.test;";
  list.pop_back();
  m.AddBCC(list);
  ASSERT_EQ(m.BCC.size(), 1000u);
  m.Send(false);
  const auto got = server.received();
  // 1004 = EHLO, MAIL FROM, 1000 RCPT, DATA, QUIT; the RCPTs fill indices 2 to 1001 in the order
  // given.
  ASSERT_EQ(got.size(), 1004u);
  EXPECT_EQ(got[2], "RCPT TO:<r0@example.test>");
  EXPECT_EQ(got[1001], "RCPT TO:<r999@example.test>");
}

TEST(MailerDelivery, PasswordNeverInTheErrorText) {
  // A server that echoes the login in its refusal.
  const std::string password = "s3cret-Pa55";
  // AUTH PLAIN is advertised, so the password login is tried. Both refusals echo the password and
  // the first also a second string, and neither may reach the stored error or the handler's.
  test::ScriptedServer server(
      {Greet(kGreeting), Reply("250-server.test\r\n250 AUTH PLAIN\r\n"),
       Reply("535 5.7.8 bad credentials for alice/s3cret-Pa55 (czNjcmV0LVBhNTU=)\r\n"),
       Reply("530 5.7.0 authenticate first: s3cret-Pa55\r\n")});
  TMailer m;
  PointAt(m, server.port());
  m.Attempts = 1;
  m.SetUsername("alice");
  m.SetPassword(password);
  Recorder r;
  r.Attach(m);
  FillMessage(m);
  EXPECT_THROW(m.Send(false), EMailError);
  ASSERT_FALSE(r.errors.empty());
  for (const auto& text : {m.GetLastSmtpError(), r.errors.front()}) {
    EXPECT_EQ(text.find(password), std::string::npos) << text;
    EXPECT_EQ(text.find("czNjcmV0LVBhNTU="), std::string::npos) << text;
  }
}

TEST(MailerDelivery, CancelDuringAStalledReply) {
  test::ScriptedServer server(Concat(Opening(), {Reply("", After::Stall)}));
  TMailer m;
  PointAt(m, server.port(), /*timeOutMs=*/60000);  // only a cancel can end this wait
  Recorder r;
  r.Attach(m);
  FillMessage(m);
  std::string error;
  // Send runs on its own thread so this one can call Cancel during the wait. Any other exception
  // is kept with an "other: " prefix, so the expectation shows it.
  std::thread sender([&] {
    try {
      m.Send(false);
    } catch (const EMailCancelled& e) {
      error = e.what();
    } catch (const std::exception& e) {
      error = std::string("other: ") + e.what();
    }
  });
  // Until the server holds the sender command unanswered.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(testing::kWaitMs);
  // The two commands are EHLO and MAIL FROM. The wait is bounded by kWaitMs, so a server that
  // never gets there cannot hang the test.
  while (server.received().size() < 2 && std::chrono::steady_clock::now() < end) {
    std::this_thread::yield();
  }
  const auto asked = std::chrono::steady_clock::now();
  m.Cancel();
  sender.join();
  // The delay from Cancel to the end of Send is recorded and printed; no bound on it is asserted.
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - asked);
  ::testing::Test::RecordProperty("cancel_ms", static_cast<int>(took.count()));
  std::printf("cancel ended the send %lld ms after it was asked\n",
              static_cast<long long>(took.count()));
  // Cancellation has its own text, stored as the last error too, and its own final status, and the
  // message is cleared as after any other end.
  EXPECT_EQ(error, "Envio cancelado.");
  EXPECT_EQ(r.statuses.back(), S::pmsCancelled);
  EXPECT_EQ(m.GetLastSmtpError(), "Envio cancelado.");
  EXPECT_EQ(server.received().size(), 2u);  // nothing after the sender
  ExpectCleared(m);
}

}  // namespace
}  // namespace kurno::mailer
