// XOAUTH2 against the real SMTP server of tests/net/server: the token is
// checked by the server, a wrong one is refused with the provider-style
// JSON error, and a fresh token after the refusal goes through.
#include <gtest/gtest.h>

#include <memory>

#include "mail/smtp/smtpclient.h"
#include "net/support/smtp_server_process.h"

namespace kurno::smtp {
namespace {

constexpr int kWait = 10000;
const char* kUser = "alice@example.test";
const char* kGoodToken = "ya29.good-token_~+/=";

class OAuthServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = std::make_unique<test::SmtpServerProcess>();
    std::string error;
    std::vector<test::Listener> listeners = {
        {"xoauth2", false, false, {"XOAUTH2", "PLAIN"}, false, 0, "", false},
    };
    // For XOAUTH2 the account's entry is the token the server accepts.
    if (!server_->Start(listeners, {{kUser, kGoodToken}}, error)) startError_ = error;
  }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override { ASSERT_TRUE(startError_.empty()) << startError_; }

  std::unique_ptr<TSmtpClient> Client(const std::string& token) {
    auto c = std::make_unique<TSmtpClient>();
    c->TargetHost = "127.0.0.1";
    c->TargetPort = std::to_string(server_->Port("xoauth2"));
    c->Timeout = kWait;
    c->Sock().ConnectionTimeout = kWait;
    c->SystemName = "client.test";
    c->UserName = kUser;
    c->AccessToken = token;
    return c;
  }

  static bool Send(TSmtpClient& c, const std::string& from) {
    return c.MailFrom(from, 0) && c.MailTo("bob@example.test") &&
           c.MailData(std::vector<std::string>{"From: " + from, "To: bob@example.test",
                                               "Subject: oauth", "", "Hello."}) &&
           c.Logout();
  }

  static std::string SavedFrom(const std::string& from) {
    for (const auto& m : server_->Messages()) {
      if (m.json.find("\"mailFrom\":{\"address\":\"" + from + "\"") != std::string::npos) {
        return m.json;
      }
    }
    return {};
  }

  static inline std::unique_ptr<test::SmtpServerProcess> server_;
  static inline std::string startError_;
};

TEST_F(OAuthServerTest, MessageSentWithXoauth2) {
  auto c = Client(kGoodToken);
  ASSERT_TRUE(c->Login()) << c->ResultString();
  EXPECT_TRUE(c->AuthDone());
  ASSERT_TRUE(Send(*c, "good@example.test")) << c->ResultString();
  const std::string json = SavedFrom("good@example.test");
  // The server's record names the account the token signed in.
  EXPECT_NE(json.find(std::string("\"user\":\"") + kUser + "\""), std::string::npos) << json;
}

TEST_F(OAuthServerTest, RejectedTokenSurfacesTheProvidersError) {
  auto c = Client("ya29.revoked");
  EXPECT_FALSE(c->Login());
  EXPECT_FALSE(c->AuthDone());
  EXPECT_TRUE(c->TokenRefused());
  EXPECT_EQ(c->ResultCode(), 535);
  EXPECT_EQ(c->OAuthError(), "status 401, schemes bearer, scope https://mail.google.com/");
  EXPECT_NE(c->ResultString().find("(status 401, schemes bearer"), std::string::npos)
      << c->ResultString();
  // Not signed in, the server refuses the envelope.
  EXPECT_FALSE(c->MailFrom("refused@example.test", 0));
}

TEST_F(OAuthServerTest, FreshTokenAfterA535GoesThrough) {
  auto c = Client("ya29.expired");
  ASSERT_FALSE(c->Login());
  ASSERT_TRUE(c->TokenRefused());
  // What the caller does on a refused token: a new one, and a new login.
  c->AccessToken = kGoodToken;
  ASSERT_TRUE(c->Login()) << c->ResultString();
  EXPECT_FALSE(c->TokenRefused());
  EXPECT_TRUE(c->OAuthError().empty());
  ASSERT_TRUE(Send(*c, "renewed@example.test")) << c->ResultString();
  EXPECT_NE(SavedFrom("renewed@example.test").find(kUser), std::string::npos);
}

}  // namespace
}  // namespace kurno::smtp
