// "--oauth2-store-token": a refresh token obtained elsewhere goes into the
// configured token file in the platform's own form, read back by the same
// reader a send uses; bad input leaves no file.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "mail/app/oauth2_login.h"
#include "mail/oauth2/token_file.h"
#include "support/process.h"

namespace kurno::kurnomail {
namespace {

using kurno::testing::TempDir;
using kurno::testing::WriteFile;

// Storing needs only the configuration and standard input, with no endpoint and no clock. Each
// test has its own folder as drive X.
class StoreTokenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(x_.path() / "Sistemas" / "Cadastro");
  }
  void WriteIni(const std::string& keys) {
    WriteFile(x_.path() / "Sistemas" / "Cadastro" / "MAILPED.ini",
              "[Email]\nUser=loja@example.test\n" + keys);
  }
  // Feeds input as standard input, with drive X mapped to the temporary folder, and returns the
  // exit code.
  int Store(const std::string& input) {
    const TStartupParams params{"X", R"(X:\Sistemas\Cadastro\MAILPED)", "", ""};
    const std::string folder = x_.path().string();
    const TDrives drives([folder](const std::string& name) -> std::optional<std::string> {
      if (name == "KURNO_DRIVE_X") return folder;
      return std::nullopt;
    });
    std::istringstream in(input);
    return RunOAuth2StoreToken(params, drives, in, out_, err_);
  }
  // Where OAuth2TokenFile=loja.token resolves: beside MAILPED.ini.
  std::filesystem::path TokenFile() const {
    return x_.path() / "Sistemas" / "Cadastro" / "loja.token";
  }

  // A google configuration whose token file is a relative name.
  static constexpr const char* kOAuthKeys =
      "Auth=oauth2\nOAuth2Provider=google\nOAuth2ClientId=client-1\n"
      "OAuth2ClientSecret=s\nOAuth2TokenFile=loja.token\n";
  TempDir x_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(StoreTokenTest, StoresTheLineReadAsTheSignInWould) {
  WriteIni(kOAuthKeys);
  // As a Windows console hands a pasted line over: with CR LF.
  ASSERT_EQ(Store("1//0gSECRET-refresh-token\r\n"), 0) << err_.str();
  EXPECT_EQ(err_.str(), "");
  // Standard output names the file written but never echoes the token.
  EXPECT_NE(out_.str().find("loja.token"), std::string::npos) << out_.str();
  EXPECT_EQ(out_.str().find("SECRET"), std::string::npos);
  const auto read = oauth2::ReadTokenFile(TokenFile().string());
  ASSERT_TRUE(read) << read.error().message;
  // The token is read back without the trailing CR LF, so the stored value is exactly the pasted
  // text.
  EXPECT_EQ(*read, "1//0gSECRET-refresh-token");
}

struct StoreFailureCase {
  const char* name;
  const char* keys;  // null: the OAuth keys
  const char* input;
  const char* expected;
};
void PrintTo(const StoreFailureCase& c, std::ostream* os) {
  *os << c.name;
}

class StoreTokenFailureTest : public StoreTokenTest,
                              public ::testing::WithParamInterface<StoreFailureCase> {};

TEST_P(StoreTokenFailureTest, EndsWithOneAndNoTokenFile) {
  const StoreFailureCase& c = GetParam();
  // A null keys field means the valid OAuth keys, so the input alone must cause the failure.
  WriteIni(c.keys ? c.keys : kOAuthKeys);
  EXPECT_EQ(Store(c.input), 1);
  EXPECT_NE(err_.str().find(c.expected), std::string::npos) << err_.str();
  // No failure may leave a token file, not even an empty one.
  EXPECT_FALSE(std::filesystem::exists(TokenFile()));
}

// Empty input and a lone CR LF both count as no token, and text with a space is refused as
// invalid. The last two cases offer a token under settings that cannot take one: no Auth=oauth2,
// or the client_credentials grant.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreTokenFailureTest,
    ::testing::Values(
        StoreFailureCase{"nothingOnInput", nullptr, "", "nenhum token"},
        StoreFailureCase{"blankLine", nullptr, "\r\n", "nenhum token"},
        StoreFailureCase{"notAToken", nullptr, "two words\n", "não é válido"},
        StoreFailureCase{"passwordConfiguration", "Pass=x\nOAuth2TokenFile=loja.token\n",
                         "tok\n", "Auth=oauth2"},
        StoreFailureCase{"clientCredentials",
                         "Auth=oauth2\nOAuth2Grant=client_credentials\nOAuth2Provider=google\n"
                         "OAuth2ClientId=c\nOAuth2ClientSecret=s\nOAuth2TokenFile=loja.token\n",
                         "tok\n", "client_credentials"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kurno::kurnomail
