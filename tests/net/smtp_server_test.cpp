// The SMTP client against a real SMTP server on loopback: plain, STARTTLS
// and implicit TLS sessions, each AUTH mechanism, SIZE and DSN as the
// server received them, the message bytes as stored, and certificate checks.
#include <gtest/gtest.h>

#include <memory>

#include "mail/smtp/smtpclient.h"
#include "net/support/smtp_server_process.h"

namespace kurno::smtp {
namespace {

using namespace kurno::net;

// Generous for a loaded machine, and still the bound of every wait.
constexpr int kWait = 10000;

class SmtpServerTest : public ::testing::Test {
 protected:
  // The server runs once for the whole suite. Setup runs in a static function where an ASSERT
  // cannot stop the tests, so a failure is kept in startError_ and each test's SetUp reports it.
  static void SetUpTestSuite() {
    server_ = std::make_unique<test::SmtpServerProcess>();
    std::string error;
    if (!server_->MakeCertificate("localhost", "localhost", "DNS:localhost,IP:127.0.0.1", error) ||
        !server_->MakeCertificate("other", "mail.other.invalid", "DNS:mail.other.invalid", error)) {
      startError_ = error;
      return;
    }
    const std::vector<std::string> all = {"PLAIN", "LOGIN", "CRAM-MD5"};
    // Fields are positional. As the tests read them, the fourth lists the AUTH mechanisms
    // announced, the sixth is the SIZE limit (50000 for "open" is checked below), and the seventh
    // names the certificate. The first flag is set on the implicit-TLS listeners and the second on
    // the STARTTLS one.
    std::vector<test::Listener> listeners = {
        {"auth", false, false, all, false, 200000, "", true},
        {"login", false, false, {"LOGIN"}, false, 0, "", true},
        {"cram", false, false, {"CRAM-MD5"}, false, 0, "", true},
        {"open", false, false, {}, true, 50000, "", true},
        // Announced in another order than the client prefers.
        {"starttls", false, true, {"CRAM-MD5", "LOGIN", "PLAIN"}, false, 0, "localhost", true},
        {"implicit", true, false, {}, true, 0, "localhost", true},
        {"other", true, false, {}, true, 0, "other", true},
    };
    if (!server_->Start(listeners, {{"alice", "s3cret"}}, error)) startError_ = error;
  }
  static void TearDownTestSuite() { server_.reset(); }

  // Every test fails at once with the recorded message when suite setup did not finish.
  void SetUp() override { ASSERT_TRUE(startError_.empty()) << startError_; }

  // A client for one listener, with verification as a user would leave it.
  std::unique_ptr<TSmtpClient> Client(const std::string& listener,
                                      const std::string& host = "127.0.0.1") {
    // The port is looked up by listener name, and both the reply time-out and the connect time-out
    // are set to kWait so that no step waits longer than that.
    auto c = std::make_unique<TSmtpClient>();
    c->TargetHost = host;
    c->TargetPort = std::to_string(server_->Port(listener));
    c->Timeout = kWait;
    c->Sock().ConnectionTimeout = kWait;
    c->SystemName = "client.test";
    return c;
  }

  // The record of the message whose sender is `from`, or an empty one.
  static test::SavedMessage SavedFrom(const std::string& from) {
    // The first record whose JSON holds this sender is returned. An empty record makes the
    // caller's expectations fail against empty strings.
    for (const auto& m : server_->Messages()) {
      if (m.json.find("\"mailFrom\":{\"address\":\"" + from + "\"") != std::string::npos) return m;
    }
    return {};
  }

  static inline std::unique_ptr<test::SmtpServerProcess> server_;
  static inline std::string startError_;
};

// The lines exercise dot handling (a lone dot, one leading dot, two leading dots), an empty line
// inside the body, and a non-ASCII byte sent as 8-bit.
std::vector<std::string> Message(const std::string& from, const std::string& subject) {
  return {"From: " + from,
          "To: bob@example.test",
          "Subject: " + subject,
          "MIME-Version: 1.0",
          "Content-Type: text/plain; charset=ISO-8859-1",
          "Content-Transfer-Encoding: 8bit",
          "",
          "Ol\xe1, mundo.",
          ".",
          ".leading dot",
          "..two dots",
          "",
          "last line"};
}

// Each line gets CR LF, the last one included, which is the form the server is expected to store.
std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// One whole delivery, as the mail component drives it.
bool Deliver(TSmtpClient& c, const std::string& from, const std::vector<std::string>& lines) {
  // The size announced at MAIL FROM counts the CR LF of every line, the same bytes the store is
  // compared with.
  int32_t size = static_cast<int32_t>(Joined(lines).size());
  // The steps short-circuit, so the client's ResultString holds the reply of the first step that
  // failed.
  return c.MailFrom(from, size) && c.MailTo("bob@example.test") && c.MailData(lines) && c.Logout();
}

// Every line of the message, including the 8-bit byte and the dot-led lines, must come back from
// the server's store byte for byte, so any dot-stuffing the client adds has to be the exact kind
// the server removes.
TEST_F(SmtpServerTest, PlainSessionStoresTheBytesAsGiven) {
  auto c = Client("open");
  ASSERT_TRUE(c->Login()) << c->ResultString() << " " << c->Sock().LastErrorDesc();
  EXPECT_TRUE(c->ESMTP());
  EXPECT_FALSE(c->AuthDone());
  EXPECT_FALSE(c->Sock().SSL().SSLEnabled());
  auto lines = Message("plain@example.test", "plain session");
  ASSERT_TRUE(Deliver(*c, "plain@example.test", lines)) << c->ResultString();
  // Logout ends the session by closing the socket, so the handle is back to invalid here.
  EXPECT_EQ(c->Sock().Socket(), os::kInvalidHandle);
  auto saved = SavedFrom("plain@example.test");
  EXPECT_EQ(saved.eml, Joined(lines));
  EXPECT_NE(saved.json.find("\"subject\":\"plain session\""), std::string::npos) << saved.json;
  EXPECT_NE(saved.json.find("\"address\":\"bob@example.test\""), std::string::npos);
}

TEST_F(SmtpServerTest, EachAuthMechanism) {
  struct Case {
    const char* listener;
    const char* mechanism;
  } cases[] = {{"auth", "PLAIN"}, {"login", "LOGIN"}, {"cram", "CRAM-MD5"}};
  for (const auto& k : cases) {
    // All three mechanisms run in one test, so the trace names which case an expectation failed
    // in.
    SCOPED_TRACE(k.mechanism);
    auto c = Client(k.listener);
    c->UserName = "alice";
    c->Password = "s3cret";
    ASSERT_TRUE(c->Login());
    EXPECT_TRUE(c->AuthDone());
    // FindCap returns the whole capability line, keyword included. The "auth" listener announces
    // all three mechanisms in its configured order; the others announce only their own.
    EXPECT_EQ(c->FindCap("AUTH"),
              std::string("AUTH ") +
                  (std::string(k.listener) == "auth" ? "PLAIN LOGIN CRAM-MD5" : k.mechanism));
    // A distinct sender per case keeps SavedFrom from picking up another case's record on the
    // shared server.
    std::string from = std::string("auth-") + k.listener + "@example.test";
    EXPECT_TRUE(Deliver(*c, from, Message(from, k.mechanism))) << c->ResultString();
    EXPECT_NE(SavedFrom(from).json.find("\"user\":\"alice\""), std::string::npos);
  }
}

// A refused password fails the login itself, with the server's refusal.
TEST_F(SmtpServerTest, WrongPasswordFailsTheLogin) {
  auto c = Client("auth");
  c->UserName = "alice";
  c->Password = "wrong";
  EXPECT_FALSE(c->Login());
  EXPECT_FALSE(c->AuthDone());
  EXPECT_EQ(c->LastFailure(), TSmtpFailure::Reply);
  // Integer division keeps only the reply class, so any 5xx refusal passes, for example 535 / 100
  // = 5.
  EXPECT_EQ(c->ResultCode() / 100, 5) << c->ResultString();
  // The failed login leaves the connection open; Logout closes it.
  c->Logout();
}

TEST_F(SmtpServerTest, SizeAboveTheLimitIsRefused) {
  auto c = Client("open");
  ASSERT_TRUE(c->Login());
  EXPECT_TRUE(c->ESMTPSize());
  EXPECT_EQ(c->MaxSize(), 50000);
  // 60000 exceeds the 50000 the "open" listener announces, so the refusal comes at MAIL FROM,
  // before any data is sent.
  EXPECT_FALSE(c->MailFrom("big@example.test", 60000));
  EXPECT_EQ(c->ResultCode(), 552);
  EXPECT_EQ(c->EnhCode1(), 5);
  // The refusal does not end the session: the same connection then accepts 40000, which is under
  // the limit.
  EXPECT_TRUE(c->MailFrom("small@example.test", 40000)) << c->ResultString();
  c->Logout();
}

TEST_F(SmtpServerTest, DsnParametersAsReceived) {
  auto c = Client("open");
  ASSERT_TRUE(c->Login());
  ASSERT_FALSE(c->FindCap("DSN").empty());
  // The enumerator name is used as it stands. Only NOTIFY values are set here, yet the record
  // below is also expected to hold RET FULL and an ORCPT built from the recipient.
  c->DeliveryStatusNotification = {dsnSucecess, dsnFailure};
  ASSERT_TRUE(Deliver(*c, "dsn@example.test", Message("dsn@example.test", "dsn")))
      << c->ResultString();
  std::string json = SavedFrom("dsn@example.test").json;
  EXPECT_NE(json.find("\"ret\":\"FULL\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"notify\":[\"SUCCESS\",\"FAILURE\"]"), std::string::npos) << json;
  EXPECT_NE(json.find("\"orcpt\":\"rfc822;bob@example.test\""), std::string::npos) << json;
}

TEST_F(SmtpServerTest, StartTlsWithAVerifiedCertificate) {
  // Connecting by the name "localhost" makes the host match the certificate, and trusting that
  // certificate through CertCAFile lets verification pass while it stays on.
  auto c = Client("starttls", "localhost");
  c->AutoTLS = true;
  c->UserName = "alice";
  c->Password = "s3cret";
  c->Sock().SSL().CertCAFile = server_->CertFile("localhost");
  ASSERT_TRUE(c->Login()) << c->Sock().LastErrorDesc();
  EXPECT_TRUE(c->Sock().SSL().SSLEnabled());
  // The client reads the capabilities again after the handshake, and the server no longer offers
  // STARTTLS on a TLS channel, so the lookup comes back empty.
  EXPECT_EQ(c->FindCap("STARTTLS"), "");  // the capabilities are those after TLS
  EXPECT_TRUE(c->AuthDone());
  EXPECT_EQ(c->Sock().SSL().GetPeerName(), "localhost");
  // The listener lists CRAM-MD5 first, so authentication succeeding here shows the client picks a
  // mechanism by its own preference rather than by the announced order.
  ASSERT_TRUE(Deliver(*c, "starttls@example.test", Message("starttls@example.test", "tls")))
      << c->ResultString();
  std::string json = SavedFrom("starttls@example.test").json;
  EXPECT_NE(json.find("\"secure\":true"), std::string::npos) << json;
  EXPECT_NE(json.find("\"user\":\"alice\""), std::string::npos) << json;
  // The name connected to travelled as SNI.
  EXPECT_NE(json.find("\"servername\":\"localhost\""), std::string::npos) << json;
}

// The client connects by address to an untrusted self-signed certificate, so verification is
// turned off for the session to start at all.
TEST_F(SmtpServerTest, ImplicitTlsWithVerificationOff) {
  auto c = Client("implicit");
  c->FullSSL = true;
  c->AutoTLS = true;  // implicit TLS wins: no STARTTLS is sent
  c->Sock().SSL().VerifyCert = false;
  ASSERT_TRUE(c->Login()) << c->Sock().LastErrorDesc();
  EXPECT_TRUE(c->Sock().SSL().SSLEnabled());
  EXPECT_FALSE(c->Sock().SSL().GetSSLVersion().empty());
  auto lines = Message("implicit@example.test", "implicit");
  ASSERT_TRUE(Deliver(*c, "implicit@example.test", lines)) << c->ResultString();
  // Logout shuts TLS down along with the socket.
  EXPECT_FALSE(c->Sock().SSL().SSLEnabled());
  auto saved = SavedFrom("implicit@example.test");
  EXPECT_EQ(saved.eml, Joined(lines));
  EXPECT_NE(saved.json.find("\"secure\":true"), std::string::npos);
  // An address is never sent as SNI (RFC 6066).
  EXPECT_NE(saved.json.find("\"servername\":null"), std::string::npos) << saved.json;
}

TEST_F(SmtpServerTest, PeerClosingTheTlsChannelIsAClosedConnection) {
  auto c = Client("implicit");
  c->FullSSL = true;
  c->Sock().SSL().VerifyCert = false;
  ASSERT_TRUE(c->Login());
  // QUIT is sent and read through the raw socket, not through the client, so the client's own
  // Logout handling plays no part in what the socket reports.
  c->Sock().SendString("QUIT\r\n");
  EXPECT_EQ(c->Sock().RecvString(kWait).substr(0, 3), "221");
  // The server answers QUIT by closing: close-notify, then the connection.
  EXPECT_EQ(c->Sock().RecvString(kWait), "");
  // A close-notify followed by the TCP close is reported as a closed connection on the socket,
  // while the TLS layer records no error of its own.
  EXPECT_EQ(c->Sock().LastError(), 10054);
  EXPECT_EQ(c->Sock().SSL().LastError(), 0);
}

TEST_F(SmtpServerTest, CertificateChecks) {
  struct Case {
    const char* name;
    const char* listener;
    const char* host;
    const char* trusted;  // certificate added to the trust store, or none
    bool starttls;
    const char* refusal;  // part of the description; nullptr when accepted
  } cases[] = {
      {"self-signed, implicit", "implicit", "127.0.0.1", nullptr, false, "self-signed certificate"},
      {"self-signed, STARTTLS", "starttls", "localhost", nullptr, true, "self-signed certificate"},
      {"trusted, by address", "implicit", "127.0.0.1", "localhost", false, nullptr},
      {"trusted, by name", "implicit", "localhost", "localhost", false, nullptr},
      {"made for another host, by address", "other", "127.0.0.1", "other", false,
       "IP address mismatch"},
      {"made for another host, by name", "other", "localhost", "other", false, "hostname mismatch"},
  };
  // Each case builds its own client, so a failed handshake in one case leaves nothing behind for
  // the next.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    auto c = Client(k.listener, k.host);
    // Exactly one of implicit TLS and STARTTLS is chosen, according to the case.
    c->FullSSL = !k.starttls;
    c->AutoTLS = k.starttls;
    // Without a trusted certificate the trust store has nothing that could verify the self-signed
    // certificates, which is where the first two refusals come from.
    if (k.trusted) c->Sock().SSL().CertCAFile = server_->CertFile(k.trusted);
    bool ok = c->Login();
    if (!k.refusal) {
      EXPECT_TRUE(ok) << c->Sock().LastErrorDesc();
      // Accepted cases also check that the session ends cleanly.
      EXPECT_TRUE(c->Logout());
      continue;
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(c->Sock().LastError(), 10091);
    // The refusal reason is appended to a fixed prefix. The "other" certificate names only
    // mail.other.invalid, so connecting by address fails on the IP check and connecting by name
    // fails on the hostname check.
    EXPECT_EQ(c->Sock().LastErrorDesc(),
              std::string("Certificate verification failed: ") + k.refusal);
  }
}

}  // namespace
}  // namespace kurno::smtp
