// Token endpoint and SMTP server together: the token the endpoint hands
// out first is refused by the server with 535, the client drops it, fetches
// a new one and signs in once more; the message goes through.
#include <gtest/gtest.h>

#include <memory>

#include "mail/oauth2/smtp_login.h"
#include "mail/oauth2/token_file.h"
#include "mail/oauth2/token_reply.h"
#include "net/support/smtp_server_process.h"
#include "oauth2/token_endpoint.h"
#include "support/fake_clock.h"
#include "support/process.h"

namespace kurno::oauth2 {
namespace {

// Used as every timeout in these tests: the HTTPS request's timeoutMs and the SMTP client's
// Timeout and connection timeout.
constexpr int kWait = 10000;
const char* kUser = "alice@example.test";

class OAuthRenewalTest : public ::testing::Test {
 protected:
  // A fresh endpoint per test: it numbers its tokens at-1, at-2, ...
  void SetUp() override {
    ASSERT_TRUE(endpoint_.ok()) << endpoint_.error();
    // Each test starts from a token file holding rt-1, written before any provider is built from
    // it.
    ASSERT_TRUE(WriteTokenFile(dir_ / "token", "rt-1").ok());
  }

  void StartServer(const std::string& acceptedToken) {
    std::string error;
    // The single listener, named "x", offers XOAUTH2, and the account table maps kUser to the one
    // access token the server accepts.
    ASSERT_TRUE(server_.Start({{"x", false, false, {"XOAUTH2"}, false, 0, "", false}},
                              {{kUser, acceptedToken}}, error))
        << error;
  }

  TTokenProvider Provider() {
    TTokenProviderSettings s;
    // The renewal tests all use the /ok path; the provider-error test builds its own settings
    // against /invalid-grant.
    s.tokenUrl = endpoint_.Url("/ok");
    s.clientId = "client-1";
    s.tokenFile = dir_ / "token";
    s.https.caFile = endpoint_.CaFile();
    s.https.timeoutMs = kWait;
    // The provider shares clock_, a FakeClock, so any wait it makes advances ticks at once instead
    // of sleeping.
    return TTokenProvider(s, clock_);
  }

  std::unique_ptr<smtp::TSmtpClient> Client() {
    auto c = std::make_unique<smtp::TSmtpClient>();
    c->TargetHost = "127.0.0.1";
    // The port is looked up by the listener name given in StartServer, so StartServer must run
    // before Client.
    c->TargetPort = std::to_string(server_.Port("x"));
    c->Timeout = kWait;
    c->Sock().ConnectionTimeout = kWait;
    c->UserName = kUser;
    return c;
  }

  test::TokenEndpoint endpoint_;
  test::SmtpServerProcess server_;
  kurno::testing::TempDir dir_;
  FakeClock clock_;
};

TEST_F(OAuthRenewalTest, TokenRenewedAfterA535) {
  // Only at-2 is accepted: at-1, the endpoint's first token, gets a 535, and the second token
  // fetched signs in.
  StartServer("at-2");
  TTokenProvider tokens = Provider();
  auto c = Client();
  std::string error;
  ASSERT_TRUE(LoginWithAccessToken(*c, tokens, error)) << error;
  EXPECT_EQ(c->AccessToken, "at-2");
  // Two token requests: one that gave at-1, which was refused, and one that gave at-2.
  EXPECT_EQ(endpoint_.Requests().size(), 2u);
  ASSERT_TRUE(c->MailFrom("renewal@example.test", 0));
  ASSERT_TRUE(c->MailTo("bob@example.test"));
  ASSERT_TRUE(c->MailData(std::vector<std::string>{"Subject: renewed", "", "Hello."}));
  EXPECT_TRUE(c->Logout());
  // Exactly one message reached the server.
  ASSERT_EQ(server_.Messages().size(), 1u);
}

TEST_F(OAuthRenewalTest, RenewedOnlyOnce) {
  // No token the endpoint issues matches, so the first token and its renewal are both refused.
  StartServer("at-never");
  TTokenProvider tokens = Provider();
  auto c = Client();
  std::string error;
  EXPECT_FALSE(LoginWithAccessToken(*c, tokens, error));
  // Still two requests: after the renewed token is refused as well, no third token is fetched.
  EXPECT_EQ(endpoint_.Requests().size(), 2u);
  // The error carries the server's 535 and the decoded challenge's status, but no token text;
  // every issued token begins with "at-".
  EXPECT_NE(error.find("535"), std::string::npos) << error;
  EXPECT_NE(error.find("status 401"), std::string::npos) << error;
  EXPECT_EQ(error.find("at-"), std::string::npos) << error;
}

TEST_F(OAuthRenewalTest, ProviderErrorStopsBeforeTheServer) {
  StartServer("at-1");
  ASSERT_TRUE(WriteTokenFile(dir_ / "token", "rt-1").ok());
  TTokenProviderSettings s;
  // A token request to /invalid-grant fails, so the login is expected to stop before any AUTH is
  // sent.
  s.tokenUrl = endpoint_.Url("/invalid-grant");
  s.clientId = "client-1";
  s.tokenFile = dir_ / "token";
  s.https.caFile = endpoint_.CaFile();
  TTokenProvider tokens(s, clock_);
  auto c = Client();
  std::string error;
  EXPECT_FALSE(LoginWithAccessToken(*c, tokens, error));
  // The error is exactly kSignInAgainText, with no server reply text added.
  EXPECT_EQ(error, kSignInAgainText);
}

}  // namespace
}  // namespace kurno::oauth2
