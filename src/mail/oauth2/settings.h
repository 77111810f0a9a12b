#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "mail/oauth2/device_flow.h"
#include "mail/oauth2/token_provider.h"
#include "platform/result.h"

// The OAuth 2.0 keys of KurnoMail's "Email" section turned into the token
// provider's and the device sign-in's settings. Every value read takes
// effect or is refused with a text naming the key: a misspelt "Auth" or
// grant never falls back to the password silently.
namespace kurno::oauth2 {

// The key names, as data.
inline constexpr const char* kKeyAuth = "Auth";
inline constexpr const char* kKeyGrant = "OAuth2Grant";
inline constexpr const char* kKeyProvider = "OAuth2Provider";
inline constexpr const char* kKeyTenant = "OAuth2Tenant";
inline constexpr const char* kKeyClientId = "OAuth2ClientId";
inline constexpr const char* kKeyClientSecret = "OAuth2ClientSecret";
inline constexpr const char* kKeyScope = "OAuth2Scope";
inline constexpr const char* kKeyTokenUrl = "OAuth2TokenUrl";
inline constexpr const char* kKeyDeviceUrl = "OAuth2DeviceUrl";
inline constexpr const char* kKeyTokenFile = "OAuth2TokenFile";
inline constexpr const char* kKeys[] = {kKeyAuth,      kKeyGrant,        kKeyProvider, kKeyTenant,
                                        kKeyClientId,  kKeyClientSecret, kKeyScope,    kKeyTokenUrl,
                                        kKeyDeviceUrl, kKeyTokenFile};

struct TOAuth2Config {
  bool enabled = false;  // "Auth=oauth2"
  TTokenProviderSettings provider;
  TDeviceLoginSettings device;
};

// `value(key)` gives the key's trimmed value, empty when missing. `https`
// (the CA file and the time-out) is copied into both settings.
Result<TOAuth2Config> ReadOAuth2Config(const std::function<std::string(std::string_view)>& value,
                                       const THttpsOptions& https);

}  // namespace kurno::oauth2
