// Background sends: the events run in the main thread with the private copy
// as sender, a failure never reaches the caller, sends run one after the
// other, and a cancel reaches a send in progress.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "mailer_support.h"
#include "net/support/scripted_server.h"

namespace kurno::mailer {
namespace {

using test::Data;
using test::Greet;
using test::Reply;
using test::Step;
using testing::PointAt;
using testing::QueueMainThread;
using S = TMailStatus;

const char* kGreeting = "220 server.test ESMTP\r\n";
const char* kEhlo = "250-server.test\r\n250 SIZE 1000000\r\n";

std::vector<Step> Session() {
  return {Greet(kGreeting),
          Reply(kEhlo),
          Reply("250 ok\r\n"),
          Reply("250 ok\r\n"),
          Reply("354 go\r\n"),
          Data("250 queued\r\n"),
          Reply("221 bye\r\n", test::After::Close)};
}

struct Event {
  std::string what;  // "status pmsDone", "error ...", "before", "after"
  const TMailer* sender;
  std::thread::id thread;
  std::string subject;  // the sender's subject when the event ran
};

struct EventLog {
  std::vector<Event> events;
  void Attach(TMailer& m, bool throwIt) {
    m.OnMailProcess = [this](const TMailer& a, TMailStatus s) {
      events.push_back(
          {std::string("status ") + MailStatusName(s), &a, std::this_thread::get_id(), a.Subject});
    };
    m.OnBeforeMailProcess = [this](TMailer& a) {
      events.push_back({"before", &a, std::this_thread::get_id(), a.Subject});
    };
    m.OnAfterMailProcess = [this](TMailer& a) {
      events.push_back({"after", &a, std::this_thread::get_id(), a.Subject});
    };
    m.OnMailException = [this, throwIt](const TMailer& a, const EMailError& e, bool& t) {
      events.push_back({std::string("error ") + e.what(), &a, std::this_thread::get_id(), ""});
      t = throwIt;
    };
  }
};

TEST(MailerBackground, EventsRunInTheMainThreadWithThePrivateCopy) {
  QueueMainThread main;
  test::ScriptedServer server(Session());
  TMailer m;
  PointAt(m, server.port());
  EventLog log;
  log.Attach(m, true);
  m.From = "ana@example.test";
  m.Subject = "em segundo plano";
  m.AltBody = {"texto"};
  m.AddAddress("bob@example.test");
  m.UseThread = true;
  m.Send();
  // The caller's own message is untouched, and can change at once without
  // changing what goes out.
  EXPECT_EQ(m.Subject, "em segundo plano");
  m.Subject = "changed after Send";
  ASSERT_TRUE(main.DrainUntilIdle());
  // before, nine statuses (no copies), after
  ASSERT_EQ(log.events.size(), 11u);
  EXPECT_EQ(log.events.front().what, "before");
  EXPECT_EQ(log.events[log.events.size() - 2].what, "status pmsDone");
  EXPECT_EQ(log.events.back().what, "after");
  for (const auto& e : log.events) {
    EXPECT_EQ(e.thread, std::this_thread::get_id()) << e.what;
    EXPECT_NE(e.sender, &m) << e.what;
  }
  EXPECT_EQ(log.events.front().subject, "em segundo plano");
  EXPECT_NE(server.data().find("Subject: em segundo plano"), std::string::npos);
  EXPECT_EQ(m.Subject, "changed after Send");
}

TEST(MailerBackground, FailureNeverRaisesInTheCaller) {
  QueueMainThread main;
  test::ScriptedServer server({Greet(kGreeting), Reply(kEhlo), Reply("550 5.1.7 no\r\n")});
  TMailer m;
  PointAt(m, server.port());
  m.Attempts = 1;
  EventLog log;
  log.Attach(m, /*throwIt=*/true);  // whatever the handler says
  m.From = "ana@example.test";
  m.AddAddress("bob@example.test");
  EXPECT_NO_THROW(m.Send(true));
  ASSERT_TRUE(main.DrainUntilIdle());
  ASSERT_GE(log.events.size(), 2u);
  EXPECT_EQ(log.events[log.events.size() - 2].what, "status pmsError");
  EXPECT_EQ(log.events.back().what, "error SMTP Error: Unable to send MailFrom.\r\n550 5.1.7 no");
  EXPECT_EQ(log.events.back().thread, std::this_thread::get_id());
  // The component's own message is not cleared by the copy's failure.
  EXPECT_EQ(m.MimeMessage().Header().ToList.size(), 1u);
}

TEST(MailerBackground, TwoSendsRunOneAfterTheOther) {
  QueueMainThread main;
  std::vector<Step> script = Session();
  const auto second = Session();
  script.insert(script.end(), second.begin(), second.end());
  test::ScriptedServer server(script);
  TMailer a;
  TMailer b;
  EventLog log;
  for (TMailer* m : {&a, &b}) {
    PointAt(*m, server.port());
    log.Attach(*m, false);
    m->From = "ana@example.test";
    m->AddAddress("bob@example.test");
  }
  a.Subject = "first";
  b.Subject = "second";
  a.Send(true);
  b.Send(true);
  ASSERT_TRUE(main.DrainUntilIdle());
  ASSERT_EQ(log.events.size(), 22u);
  // Whichever took the lock first, its whole delivery comes before any
  // event of the other.
  const std::string firstSubject = log.events.front().subject;
  for (size_t i = 0; i < 11; ++i) EXPECT_EQ(log.events[i].subject, firstSubject) << i;
  for (size_t i = 11; i < 22; ++i) EXPECT_NE(log.events[i].subject, firstSubject) << i;
  EXPECT_EQ(server.connections(), 2);
}

TEST(MailerBackground, CancelReachesTheBackgroundCopy) {
  QueueMainThread main;
  test::ScriptedServer server({Greet(kGreeting), Reply(kEhlo), Reply("", test::After::Stall)});
  TMailer m;
  PointAt(m, server.port(), /*timeOutMs=*/60000);
  EventLog log;
  log.Attach(m, true);
  m.From = "ana@example.test";
  m.AddAddress("bob@example.test");
  // Cancel once the copy reports that it is sending its sender command.
  m.OnMailProcess = [&](const TMailer& a, TMailStatus s) {
    log.events.push_back(
        {std::string("status ") + MailStatusName(s), &a, std::this_thread::get_id(), ""});
    if (s == S::pmsStartSends) m.Cancel();
  };
  m.Send(true);
  ASSERT_TRUE(main.DrainUntilIdle());
  ASSERT_GE(log.events.size(), 2u);
  EXPECT_EQ(log.events[log.events.size() - 2].what, "status pmsCancelled");
  EXPECT_EQ(log.events.back().what, "error Envio cancelado.");
}

TEST(MailerBackground, RefusedWithoutAMainThread) {
  TMailer m;
  EXPECT_THROW(m.Send(true), EMailError);
}

}  // namespace
}  // namespace kurno::mailer
