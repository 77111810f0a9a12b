// The token provider on Windows, end to end: the refresh token read from
// the sealed file, posted through WinHTTP to the fake endpoint (CTest's
// fixture), a rotated one sealed again at once and sent on the next
// refresh; a revoked one ends with the sign-in text and the file kept; the
// first sign-in by device code leaves a sealed file the provider can use.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "mail/oauth2/device_flow.h"
#include "mail/oauth2/token_file.h"
#include "mail/oauth2/token_provider.h"
#include "mail/oauth2/token_reply.h"
#include "oauth2/endpoint_fixture.h"
#include "support/fake_clock.h"
#include "support/process.h"

namespace kurno::oauth2 {
namespace {

using kurno::testing::ReadFile;
using kurno::testing::TempDir;

class TokenProviderWin32 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::EndpointRunning()) << "the endpoint fixture did not run";
    ASSERT_TRUE(WriteTokenFile(tokenFile_, "SECRET-refresh-1").ok());
  }
  TTokenProviderSettings Settings(const std::string& path) const {
    TTokenProviderSettings s;
    s.tokenUrl = test::EndpointUrl(path);
    s.scope = "https://mail.example.test/";
    s.clientId = "client-1";
    s.tokenFile = tokenFile_;
    s.https = {test::EndpointFile("ca.pem"), 10000};
    return s;
  }
  TempDir dir_;
  std::string tokenFile_ = dir_ / "token";
  FakeClock clock_;
};

TEST_F(TokenProviderWin32, RotatedRefreshTokenIsSealedAndSentNext) {
  TTokenProvider p(Settings("/rotate"), clock_);
  auto t = p.AccessToken();
  ASSERT_TRUE(t.ok()) << t.error().message;
  EXPECT_EQ(t->rfind("at-", 0), 0u);
  auto stored = ReadTokenFile(tokenFile_);
  ASSERT_TRUE(stored.ok()) << stored.error().message;
  EXPECT_EQ(stored->rfind("rt-rotated-", 0), 0u) << *stored;
  EXPECT_EQ(ReadFile(tokenFile_).find("rt-rotated-"), std::string::npos);
  p.Invalidate();
  ASSERT_TRUE(p.AccessToken().ok());
  const auto sent = nlohmann::json::parse(test::EndpointRequests().back());
  EXPECT_EQ(sent["form"]["refresh_token"], *stored);
}

TEST_F(TokenProviderWin32, RevokedRefreshTokenSaysSignInAgainAndKeepsTheFile) {
  TTokenProvider p(Settings("/invalid-grant"), clock_);
  auto t = p.AccessToken();
  ASSERT_FALSE(t.ok());
  EXPECT_EQ(t.error().kind, ErrorKind::kAccess);
  EXPECT_NE(t.error().message.find(kSignInAgainText), std::string::npos) << t.error().message;
  EXPECT_EQ(*ReadTokenFile(tokenFile_), "SECRET-refresh-1");
}

TEST_F(TokenProviderWin32, DeviceSignInSealsTheRefreshToken) {
  const std::string file = dir_ / "device-token";
  TDeviceLoginSettings s;
  s.deviceUrl = test::EndpointUrl("/device");
  s.tokenUrl = test::EndpointUrl("/poll-ok");
  s.clientId = "client-1";
  s.scope = "https://mail.example.test/ offline_access";
  s.tokenFile = file;
  s.https = {test::EndpointFile("ca.pem"), 10000};
  std::string shown;
  const Status r = RunDeviceLogin(s, clock_, [&](const std::string& t) { shown += t; });
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_NE(shown.find("ABCD-EFGH"), std::string::npos) << shown;
  EXPECT_EQ(*ReadTokenFile(file), "SECRET-rt-device");
  EXPECT_EQ(ReadFile(file).find("SECRET"), std::string::npos);
}

}  // namespace
}  // namespace kurno::oauth2
