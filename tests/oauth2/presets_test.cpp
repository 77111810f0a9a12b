// The provider presets and the resolution of URLs and scope.
#include "mail/oauth2/presets.h"

#include <gtest/gtest.h>

#include <ostream>

namespace kurno::oauth2 {
namespace {

// One row of the preset table: the settings given to ResolveEndpoints and, when ok is true, the
// token URL, device URL and scope expected back. expected is ignored for rows that must fail.
struct PresetCase {
  const char* name;
  TEndpointSettings settings;
  bool ok;
  TEndpoints expected;  // when ok
};
void PrintTo(const PresetCase& c, std::ostream* os) {
  *os << c.name;
}

class Presets : public ::testing::TestWithParam<PresetCase> {};

// Failing rows are checked only for failure; their error text is not compared, and it is printed
// only when resolution fails unexpectedly.
TEST_P(Presets, Resolve) {
  const PresetCase& k = GetParam();
  auto r = ResolveEndpoints(k.settings);
  ASSERT_EQ(r.ok(), k.ok) << (r.ok() ? "" : r.error().message);
  if (!k.ok) return;
  EXPECT_EQ(r->tokenUrl, k.expected.tokenUrl);
  EXPECT_EQ(r->deviceUrl, k.expected.deviceUrl);
  EXPECT_EQ(r->scope, k.expected.scope);
}

// The tenant is a path segment between the host and oauth2/v2.0 in both URLs.
const char* kMsToken = "https://login.microsoftonline.com/contoso.example/oauth2/v2.0/token";
const char* kMsDevice = "https://login.microsoftonline.com/contoso.example/oauth2/v2.0/devicecode";

// Settings fields run provider, tenant, token URL, device URL, scope, grant. The rows cover a
// provider name in another letter case, an empty tenant becoming organizations, the grant choosing
// between delegated and .default scopes, a tenant with path or query characters refused, a scope
// override replacing the preset scope, custom URLs taken as given, and custom without URLs or an
// unknown provider refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, Presets,
    ::testing::Values(
        PresetCase{"microsoft delegated",
                   {"microsoft", "contoso.example", "", "", "", TGrant::RefreshToken},
                   true,
                   {kMsToken, kMsDevice, "https://outlook.office.com/SMTP.Send offline_access"}},
        PresetCase{"microsoft application",
                   {"Microsoft", "contoso.example", "", "", "", TGrant::ClientCredentials},
                   true,
                   {kMsToken, kMsDevice, "https://outlook.office365.com/.default"}},
        PresetCase{"microsoft without tenant: organizations",
                   {"microsoft", "", "", "", "", TGrant::RefreshToken},
                   true,
                   {"https://login.microsoftonline.com/organizations/oauth2/v2.0/token",
                    "https://login.microsoftonline.com/organizations/oauth2/v2.0/devicecode",
                    "https://outlook.office.com/SMTP.Send offline_access"}},
        PresetCase{"tenant that would change the URL",
                   {"microsoft", "evil.example/../x?", "", "", "", TGrant::RefreshToken},
                   false,
                   {}},
        PresetCase{"google",
                   {"google", "", "", "", "", TGrant::RefreshToken},
                   true,
                   {"https://oauth2.googleapis.com/token",
                    "https://oauth2.googleapis.com/device/code", "https://mail.google.com/"}},
        PresetCase{
            "preset with its scope overridden",
            {"google", "", "", "", "https://mail.google.com/ openid", TGrant::RefreshToken},
            true,
            {"https://oauth2.googleapis.com/token", "https://oauth2.googleapis.com/device/code",
             "https://mail.google.com/ openid"}},
        PresetCase{"custom",
                   {"custom", "", "https://idp.test/token", "https://idp.test/device", "smtp",
                    TGrant::RefreshToken},
                   true,
                   {"https://idp.test/token", "https://idp.test/device", "smtp"}},
        PresetCase{
            "custom without URL", {"custom", "", "", "", "smtp", TGrant::RefreshToken}, false, {}},
        PresetCase{"unknown provider", {"yahoo", "", "", "", "", TGrant::RefreshToken}, false, {}}),
    [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace kurno::oauth2
