// KurnoMail's OAuth 2.0 settings and first sign-in, in the process: where
// the token file is found, and "--oauth2-login" against the fake HTTPS
// token endpoint with the device flow's waits on the fake clock.
#include "mail/app/oauth2_login.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <sstream>

#include "mail/app/oauth2_config.h"
#include "oauth2/token_endpoint.h"
#include "support/fake_clock.h"
#include "support/process.h"

namespace kurno::kurnomail {
namespace {

using kurno::testing::ReadFile;
using kurno::testing::TempDir;
using kurno::testing::WriteFile;

// Builds the drive lookup the code under test is given. Asked for KURNO_DRIVE_X, it answers with
// folder. Every other name, such as KURNO_DRIVE_Q, gets no folder, so X is the only mapped drive.
TDrives DrivesWithX(const std::string& folder) {
  return TDrives([folder](const std::string& name) -> std::optional<std::string> {
    if (name == "KURNO_DRIVE_X") return folder;
    return std::nullopt;
  });
}

struct TokenPathCase {
  const char* name;
  const char* value;
  const char* expected;  // "@" stands for drive X's folder; null: an error
};
// Lets gtest print a case by its name alone when an assertion fails.
void PrintTo(const TokenPathCase& c, std::ostream* os) {
  *os << c.name;
}

class TokenFilePathTest : public ::testing::TestWithParam<TokenPathCase> {};

TEST_P(TokenFilePathTest, Resolves) {
  const TokenPathCase& c = GetParam();
  // Relative names resolve against this configuration file's folder, so "kurnomail.token" becomes
  // /srv/x/Sistemas/Cadastro/kurnomail.token, and drive X stands for /srv/x.
  const auto got =
      ResolveTokenFile(c.value, "/srv/x/Sistemas/Cadastro/MAILCOB.ini", DrivesWithX("/srv/x"));
  // A null expectation means resolution must fail, with a message that names the OAuth2TokenFile
  // key.
  if (c.expected == nullptr) {
    ASSERT_FALSE(got);
    EXPECT_NE(got.error().message.find("OAuth2TokenFile"), std::string::npos);
    return;
  }
  // gtest evaluates the streamed message only when the assertion fails, so error() is read only
  // when got holds an error.
  ASSERT_TRUE(got) << got.error().message;
  EXPECT_EQ(*got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TokenFilePathTest,
    ::testing::Values(
        TokenPathCase{"besideTheConfiguration", "kurnomail.token",
                      "/srv/x/Sistemas/Cadastro/kurnomail.token"},
        TokenPathCase{"relativeWithWindowsSeparators", "tokens\\loja.token",
                      "/srv/x/Sistemas/Cadastro/tokens/loja.token"},
        TokenPathCase{"onADrive", "X:\\Seguro\\loja.token", "/srv/x/Seguro/loja.token"},
        TokenPathCase{"absolute", "/var/lib/kurno/loja.token", "/var/lib/kurno/loja.token"},
        TokenPathCase{"driveNotMapped", "Q:\\loja.token", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The token endpoint lives for the whole suite. Each test gets its own temporary folder as drive
// X, its own clock and empty output streams, so waits and text never carry over between tests.
class OAuth2LoginTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { endpoint_ = std::make_unique<test::TokenEndpoint>(); }
  static void TearDownTestSuite() { endpoint_.reset(); }
  void SetUp() override {
    // If the suite-wide endpoint failed to start, each test here fails with its error instead of
    // with a confusing login failure.
    ASSERT_TRUE(endpoint_->ok()) << endpoint_->error();
    std::filesystem::create_directories(x_.path() / "Sistemas" / "Cadastro");
  }
  // Writes MAILPED.ini, the file Login names, with CertCAFile set to the endpoint's CA file and
  // the given keys appended after the fixed lines.
  void WriteIni(const std::string& keys) {
    WriteFile(x_.path() / "Sistemas" / "Cadastro" / "MAILPED.ini",
              "[Email]\nUser=loja@example.test\nCertCAFile=" + endpoint_->CaFile() + "\n" + keys);
  }
  // The custom provider takes its device and token URLs from these keys, and the two paths pick
  // which replies the endpoint gives, e.g. /poll-ok or /poll-denied. The relative token file lands
  // beside MAILPED.ini, where TokenFile looks.
  std::string OAuthKeys(const std::string& devicePath, const std::string& pollPath) const {
    return "Auth=oauth2\nOAuth2Provider=custom\nOAuth2ClientId=client-1\nOAuth2DeviceUrl=" +
           endpoint_->Url(devicePath) + "\nOAuth2TokenUrl=" + endpoint_->Url(pollPath) +
           "\nOAuth2TokenFile=kurnomail.token\n";
  }
  int Login() {
    // Drive X, the configuration path in Windows form without its .ini extension, and no recipient
    // or batch list.
    const TStartupParams params{"X", R"(X:\Sistemas\Cadastro\MAILPED)", "", ""};
    return RunOAuth2Login(params, DrivesWithX(x_.path().string()), clock_, out_, err_);
  }
  std::string TokenFile() const {
    return (x_.path() / "Sistemas" / "Cadastro" / "kurnomail.token").string();
  }

  static inline std::unique_ptr<test::TokenEndpoint> endpoint_;
  TempDir x_;
  FakeClock clock_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(OAuth2LoginTest, ShowsTheCodeWaitsAndStoresTheRefreshToken) {
  WriteIni(OAuthKeys("/device", "/poll-ok"));
  ASSERT_EQ(Login(), 0) << err_.str();
  // Standard output carries the URL and code to enter, then the path the token was written to, and
  // nothing else.
  EXPECT_EQ(out_.str(),
            "Abra https://login.example.test/device e informe o código ABCD-EFGH\n"
            "Token de atualização gravado em " +
                TokenFile() + "\n");
  EXPECT_EQ(err_.str(), "");
  // The file holds only the refresh token and a newline.
  EXPECT_EQ(ReadFile(TokenFile()), "SECRET-rt-device\n");
  // pending, slow_down (the interval goes from 5 to 10 s), pending, tokens.
  EXPECT_EQ(clock_.sleptMs(), 30000u);
}

struct LoginFailureCase {
  const char* name;
  const char* keys;  // "@" is replaced by the OAuth keys of a custom provider
  const char* expected;
};
void PrintTo(const LoginFailureCase& c, std::ostream* os) {
  *os << c.name;
}

class OAuth2LoginFailureTest : public OAuth2LoginTest,
                               public ::testing::WithParamInterface<LoginFailureCase> {};

// Every failure must end with exit code 1 and leave no token file behind. Any text starting
// SECRET, such as the client secret in one case, must stay out of both streams.
TEST_P(OAuth2LoginFailureTest, EndsWithOneAndNoTokenFile) {
  const LoginFailureCase& c = GetParam();
  std::string keys = c.keys;
  // The "@" case is the full custom-provider setup, with a poll path that makes the endpoint
  // report the user refusing.
  if (keys == "@") keys = OAuthKeys("/device", "/poll-denied");
  WriteIni(keys);
  EXPECT_EQ(Login(), 1);
  EXPECT_NE(err_.str().find(c.expected), std::string::npos) << err_.str();
  EXPECT_FALSE(std::filesystem::exists(TokenFile()));
  EXPECT_EQ(out_.str().find("SECRET"), std::string::npos);
  EXPECT_EQ(err_.str().find("SECRET"), std::string::npos);
}

// Each case fails for its own reason: a password configuration without Auth=oauth2, the
// client_credentials grant, the unknown provider acme named in the message, and a sign-in the user
// turns down.
INSTANTIATE_TEST_SUITE_P(
    Cases, OAuth2LoginFailureTest,
    ::testing::Values(LoginFailureCase{"passwordConfiguration", "Pass=x\n", "Auth=oauth2"},
                      LoginFailureCase{
                          "clientCredentials",
                          "Auth=oauth2\nOAuth2Grant=client_credentials\nOAuth2Provider=google\n"
                          "OAuth2ClientId=c\nOAuth2ClientSecret=SECRET-client\n",
                          "client_credentials"},
                      LoginFailureCase{"unknownProvider",
                                       "Auth=oauth2\nOAuth2Provider=acme\nOAuth2ClientId=c\n"
                                       "OAuth2TokenFile=t\n",
                                       "acme"},
                      LoginFailureCase{"userDenied", "@", "recusada"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kurno::kurnomail
