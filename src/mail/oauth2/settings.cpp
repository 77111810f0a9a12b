/*
 * Reads the OAuth2 keys through the caller's lookup function and builds the token provider's and
 * the device sign-in's settings from one resolved set of endpoints. An empty or "password" Auth
 * returns a disabled config with nothing else read; any other value but oauth2 is an error. The
 * grant is parsed first so ResolveEndpoints can choose the scope, then the client fields are
 * checked per grant.
 */
#include "mail/oauth2/settings.h"

#include "mail/oauth2/presets.h"
#include "platform/ascii.h"

namespace kurno::oauth2 {
namespace {

// Gives "OAuth2: " then the key then the reason, e.g. "OAuth2: OAuth2ClientId não foi informado".
Error Bad(const char* key, const std::string& why) {
  return MakeError(ErrorKind::kInvalidInput, std::string("OAuth2: ") + key + " " + why);
}

struct GrantName {
  const char* name;
  TGrant grant;
};
constexpr GrantName kGrants[] = {
    {"refresh_token", TGrant::RefreshToken},
    {"client_credentials", TGrant::ClientCredentials},
};

}  // namespace

Result<TOAuth2Config> ReadOAuth2Config(const std::function<std::string(std::string_view)>& value,
                                       const THttpsOptions& https) {
  TOAuth2Config c;
  const std::string auth = value(kKeyAuth);
  if (auth.empty() || ascii::EqualsNoCase(auth, "password")) return c;
  if (!ascii::EqualsNoCase(auth, "oauth2")) return Bad(kKeyAuth, "deve ser password ou oauth2");
  c.enabled = true;

  TEndpointSettings e;
  const std::string grant = value(kKeyGrant);
  // An empty grant counts as known and keeps the default refresh-token grant in e.grant.
  bool known = grant.empty();
  for (const auto& g : kGrants) {
    if (ascii::EqualsNoCase(grant, g.name)) {
      e.grant = g.grant;
      known = true;
    }
  }
  if (!known) return Bad(kKeyGrant, "deve ser refresh_token ou client_credentials");
  e.provider = value(kKeyProvider);
  e.tenant = value(kKeyTenant);
  e.tokenUrl = value(kKeyTokenUrl);
  e.deviceUrl = value(kKeyDeviceUrl);
  e.scope = value(kKeyScope);
  auto endpoints = ResolveEndpoints(e);
  // Errors from resolution are passed on unchanged.
  if (!endpoints) return endpoints.error();

  TTokenProviderSettings& p = c.provider;
  p.grant = e.grant;
  p.tokenUrl = endpoints->tokenUrl;
  p.scope = endpoints->scope;
  p.clientId = value(kKeyClientId);
  p.clientSecret = value(kKeyClientSecret);
  p.tokenFile = value(kKeyTokenFile);
  p.https = https;
  // These checks run in this order, so a missing client ID is reported before a missing secret or
  // token file.
  if (p.clientId.empty()) return Bad(kKeyClientId, "não foi informado");
  if (p.grant == TGrant::ClientCredentials && p.clientSecret.empty()) {
    return Bad(kKeyClientSecret, "é obrigatório com client_credentials");
  }
  // A refresh grant needs the token file, while the secret stays optional for it.
  if (p.grant == TGrant::RefreshToken && p.tokenFile.empty()) {
    return Bad(kKeyTokenFile, "não foi informado");
  }
  // The device settings reuse the resolved token URL and scope, so both flows talk to the same
  // endpoint.
  c.device = {endpoints->deviceUrl, p.tokenUrl, p.clientId, p.clientSecret, p.scope,
              p.tokenFile,          https};
  return c;
}

}  // namespace kurno::oauth2
