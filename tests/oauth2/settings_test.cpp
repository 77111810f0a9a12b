// The OAuth 2.0 keys of the "Email" section: defaults, presets, and every
// value that cannot take effect refused with the key's name.
#include "mail/oauth2/settings.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>

#include "platform/ascii.h"

namespace kurno::oauth2 {
namespace {

using Keys = std::map<std::string, std::string>;

// The lookup matches key names without regard to case and returns an empty string for absent keys,
// so to the reader a missing key and an empty value look the same. The fixed HTTPS options let
// tests check that they are passed through.
Result<TOAuth2Config> Read(const Keys& keys) {
  THttpsOptions https{"/ca.pem", 1234};
  return ReadOAuth2Config(
      [&](std::string_view key) {
        for (const auto& [k, v] : keys) {
          if (ascii::EqualsNoCase(k, key)) return v;
        }
        return std::string();
      },
      https);
}

TEST(OAuth2Settings, PasswordByDefault) {
  // No Auth key, or password in any letter case under a key in any letter case, leaves OAuth 2.0
  // disabled.
  for (const Keys& keys : {Keys{}, Keys{{"Auth", "password"}}, Keys{{"auth", "PASSWORD"}}}) {
    auto c = Read(keys);
    ASSERT_TRUE(c.ok());
    EXPECT_FALSE(c->enabled);
  }
}

// Provider and tenant alone fill both URLs and the scope. The device settings share the token URL
// and token file with the provider settings.
TEST(OAuth2Settings, MicrosoftDelegatedWithPresetUrlsAndScope) {
  auto c = Read({{"Auth", "oauth2"},
                 {"OAuth2Provider", "microsoft"},
                 {"OAuth2Tenant", "contoso.example"},
                 {"OAuth2ClientId", "app-1"},
                 {"OAuth2TokenFile", "/home/u/token"}});
  ASSERT_TRUE(c.ok()) << c.error().message;
  EXPECT_TRUE(c->enabled);
  EXPECT_EQ(c->provider.grant, TGrant::RefreshToken);
  EXPECT_EQ(c->provider.tokenUrl,
            "https://login.microsoftonline.com/contoso.example/oauth2/v2.0/token");
  EXPECT_EQ(c->provider.scope, "https://outlook.office.com/SMTP.Send offline_access");
  EXPECT_EQ(c->provider.clientId, "app-1");
  EXPECT_EQ(c->provider.tokenFile, "/home/u/token");
  EXPECT_EQ(c->provider.https.caFile, "/ca.pem");
  EXPECT_EQ(c->provider.https.timeoutMs, 1234);
  EXPECT_EQ(c->device.deviceUrl,
            "https://login.microsoftonline.com/contoso.example/oauth2/v2.0/devicecode");
  EXPECT_EQ(c->device.tokenUrl, c->provider.tokenUrl);
  EXPECT_EQ(c->device.tokenFile, "/home/u/token");
}

// The grant key switches to the application scope; the secret is carried through unchanged.
TEST(OAuth2Settings, ClientCredentialsTakesTheApplicationScope) {
  auto c = Read({{"Auth", "OAuth2"},
                 {"OAuth2Grant", "client_credentials"},
                 {"OAuth2Provider", "microsoft"},
                 {"OAuth2Tenant", "contoso.example"},
                 {"OAuth2ClientId", "app-1"},
                 {"OAuth2ClientSecret", "SECRET"}});
  ASSERT_TRUE(c.ok()) << c.error().message;
  EXPECT_EQ(c->provider.grant, TGrant::ClientCredentials);
  EXPECT_EQ(c->provider.scope, "https://outlook.office365.com/.default");
  EXPECT_EQ(c->provider.clientSecret, "SECRET");
}

struct BadCase {
  const char* name;
  Keys keys;
  std::string key;  // named in the error
};
void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.name;
}

class OAuth2BadSettings : public ::testing::TestWithParam<BadCase> {};

// Besides naming the key, the message must not carry the client secret, whose value in kGood
// contains SECRET.
TEST_P(OAuth2BadSettings, RefusedNamingTheKey) {
  auto c = Read(GetParam().keys);
  ASSERT_FALSE(c.ok());
  EXPECT_NE(c.error().message.find(GetParam().key), std::string::npos) << c.error().message;
  EXPECT_EQ(c.error().message.find("SECRET"), std::string::npos);
}

// A valid configuration. Each bad case changes one or two of its keys, so each failure comes from
// that change alone.
const Keys kGood = {{"Auth", "oauth2"},
                    {"OAuth2Provider", "google"},
                    {"OAuth2ClientId", "app-1"},
                    {"OAuth2ClientSecret", "SECRET"},
                    {"OAuth2TokenFile", "/t"}};

// k is taken by value, so kGood itself is never modified.
Keys With(Keys k, const std::string& key, const std::string& value) {
  k[key] = value;
  return k;
}

// For the unknown provider the message must contain the bad value rather than the key name.
// Setting a key to an empty string stands for leaving it out, since Read returns an empty string
// for absent keys.
INSTANTIATE_TEST_SUITE_P(
    Cases, OAuth2BadSettings,
    ::testing::Values(
        BadCase{"misspelt Auth", With(kGood, "Auth", "oauth"), "Auth"},
        BadCase{"unknown grant", With(kGood, "OAuth2Grant", "password"), "OAuth2Grant"},
        BadCase{"unknown provider", With(kGood, "OAuth2Provider", "yahoo"), "yahoo"},
        BadCase{"custom without URL", With(kGood, "OAuth2Provider", "custom"), "OAuth2TokenUrl"},
        BadCase{"no client id", With(kGood, "OAuth2ClientId", ""), "OAuth2ClientId"},
        BadCase{"no token file", With(kGood, "OAuth2TokenFile", ""), "OAuth2TokenFile"},
        BadCase{"client credentials without secret",
                With(With(kGood, "OAuth2Grant", "client_credentials"), "OAuth2ClientSecret", ""),
                "OAuth2ClientSecret"}),
    [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace kurno::oauth2
