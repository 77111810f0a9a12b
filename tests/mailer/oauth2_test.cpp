// The mail component signing in with OAuth 2.0: the fake HTTPS token
// endpoint hands out the tokens, the real SMTP server checks them. One
// provider serves a whole batch; a token the server refuses is renewed
// once; the provider's refusal and a second refusal end the delivery
// through the component's error path, with no secret in the text.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "mail/oauth2/token_file.h"
#include "mail/oauth2/token_reply.h"
#include "mailer_support.h"
#include "net/support/smtp_server_process.h"
#include "oauth2/token_endpoint.h"
#include "support/fake_clock.h"
#include "support/process.h"

namespace kurno::mailer {
namespace {

using testing::PointAt;
using testing::Recorder;

const char* kUser = "loja@example.test";
const char* kRefresh = "SECRET-refresh-1";
const char* kClientSecret = "SECRET-client";

class MailerOAuth2Test : public ::testing::Test {
 protected:
  // A fresh endpoint per test: it numbers its tokens at-1, at-2, ...
  void SetUp() override {
    ASSERT_TRUE(endpoint_.ok()) << endpoint_.error();
    ASSERT_TRUE(oauth2::WriteTokenFile(dir_ / "token", kRefresh).ok());
  }

  void StartServer(const std::string& acceptedToken) {
    std::string error;
    ASSERT_TRUE(server_.Start({{"x", false, false, {"XOAUTH2"}, false, 0, "", false}},
                              {{kUser, acceptedToken}}, error, true))
        << error;
  }

  std::shared_ptr<oauth2::TTokenProvider> Provider(const std::string& path) {
    oauth2::TTokenProviderSettings s;
    s.tokenUrl = endpoint_.Url(path);
    s.clientId = "client-1";
    s.clientSecret = kClientSecret;
    s.tokenFile = dir_ / "token";
    s.https.caFile = endpoint_.CaFile();
    s.https.timeoutMs = testing::kWaitMs;
    return std::make_shared<oauth2::TTokenProvider>(s, clock_);
  }

  void Prepare(TMailer& m, int port, const std::string& path) {
    PointAt(m, port);
    m.SetUsername(kUser);
    m.SetTokenProvider(Provider(path));
    m.From = "loja@example.test";
    m.Subject = "Boleto";
    m.AltBody = {"Segue o boleto."};
    m.AddAddress("ana@example.test");
  }

  test::TokenEndpoint endpoint_;
  test::SmtpServerProcess server_;
  kurno::testing::TempDir dir_;
  FakeClock clock_;
};

TEST_F(MailerOAuth2Test, OneTokenServesEveryMessageOfABatch) {
  StartServer("at-1");
  TMailer m;
  Prepare(m, server_.Port("x"), "/ok");
  m.Send(false);
  // The message was cleared; the provider and its token stay.
  m.Subject = "Boleto 2";
  m.AltBody = {"Segundo boleto."};
  m.AddAddress("bia@example.test");
  m.Send(false);
  EXPECT_EQ(server_.Messages().size(), 2u);
  EXPECT_EQ(endpoint_.Requests().size(), 1u);
  EXPECT_EQ(m.SMTP().AccessToken, "at-1");
}

TEST_F(MailerOAuth2Test, ARefusedTokenIsRenewedOnceAndTheMessageGoes) {
  StartServer("at-2");
  TMailer m;
  Recorder r;
  r.Attach(m);
  Prepare(m, server_.Port("x"), "/ok");
  m.Send(false);
  EXPECT_TRUE(r.errors.empty());
  ASSERT_EQ(server_.Messages().size(), 1u);
  EXPECT_EQ(endpoint_.Requests().size(), 2u);
  ASSERT_FALSE(r.statuses.empty());
  EXPECT_EQ(r.statuses.back(), TMailStatus::pmsDone);
}

struct FailureCase {
  const char* name;
  const char* path;           // on the token endpoint
  const char* acceptedToken;  // by the server
  bool serverDown;            // the SMTP port refuses connections
  size_t endpointRequests;    // with Attempts = 3
  const char* expected;       // in the error text
};
void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class MailerOAuth2FailureTest : public MailerOAuth2Test,
                                public ::testing::WithParamInterface<FailureCase> {};

TEST_P(MailerOAuth2FailureTest, EndsThroughTheErrorPathWithoutASecret) {
  const FailureCase& c = GetParam();
  StartServer(c.acceptedToken);
  TMailer m;
  Recorder r;
  r.Attach(m);
  m.Attempts = 3;
  // Port 1 has nothing listening: the connection is refused at once.
  Prepare(m, c.serverDown ? 1 : server_.Port("x"), c.path);
  EXPECT_THROW(m.Send(false), EMailError);
  ASSERT_EQ(r.errors.size(), 1u);
  const std::string& e = r.errors[0];
  EXPECT_EQ(e.rfind("SMTP Error: Unable to Login.\r\n", 0), 0u) << e;
  EXPECT_NE(e.find(c.expected), std::string::npos) << e;
  EXPECT_EQ(m.GetLastSmtpError(), e);
  // A retry changes nothing for the provider's refusal nor for a token
  // refused twice; a session that failed is tried again with the kept token.
  EXPECT_EQ(endpoint_.Requests().size(), c.endpointRequests);
  EXPECT_TRUE(server_.Messages().empty());
  ASSERT_FALSE(r.statuses.empty());
  EXPECT_EQ(r.statuses.back(), TMailStatus::pmsError);
  for (const char* secret : {"SECRET", "at-1", "at-2"}) {
    EXPECT_EQ(e.find(secret), std::string::npos) << secret << " in " << e;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MailerOAuth2FailureTest,
    ::testing::Values(
        FailureCase{"revoked", "/invalid-grant", "at-1", false, 1, oauth2::kSignInAgainText},
        FailureCase{"refusedTwice", "/ok", "at-never", false, 2, "status 401"},
        FailureCase{"endpointAnswersHtml", "/html", "at-1", false, 1, "não é JSON"},
        FailureCase{"badClient", "/invalid-client", "at-1", false, 1, "invalid_client"},
        FailureCase{"serverDown", "/ok", "at-1", true, 1, "Connection refused"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MailerOAuth2, TheProviderGoesWithACopyAndLeavesNoTokenBehind) {
  FakeClock clock;
  auto provider = std::make_shared<oauth2::TTokenProvider>(oauth2::TTokenProviderSettings{}, clock);
  TMailer a;
  a.SetTokenProvider(provider);
  TMailer b;
  b.Assign(a);
  EXPECT_EQ(b.TokenProvider(), provider);
  // Back to the password: a token left from the provider must not sign in.
  b.SMTP().AccessToken = "at-left-over";
  b.SetTokenProvider(nullptr);
  EXPECT_EQ(b.TokenProvider(), nullptr);
  EXPECT_EQ(b.SMTP().AccessToken, "");
}

}  // namespace
}  // namespace kurno::mailer
