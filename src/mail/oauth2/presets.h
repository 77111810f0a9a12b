#pragma once
#include <string>
#include <string_view>

#include "platform/result.h"

// Token endpoints of the providers users sign in with, as data. "custom"
// takes the URLs and scope as given.
namespace kurno::oauth2 {

enum class TGrant { RefreshToken, ClientCredentials };

struct TProviderPreset {
  const char* name;
  const char* tokenUrl;   // "{tenant}" is replaced by the tenant
  const char* deviceUrl;  // RFC 8628 device authorization endpoint
  const char* delegatedScope;
  const char* applicationScope;  // client credentials
  const char* defaultTenant;
};

// The preset of that name (without regard to case), or null.
const TProviderPreset* FindPreset(std::string_view name);

// What the settings name; empty URLs and scope take the preset's.
struct TEndpointSettings {
  std::string provider;  // "microsoft", "google" or "custom"
  std::string tenant;
  std::string tokenUrl;
  std::string deviceUrl;
  std::string scope;
  TGrant grant = TGrant::RefreshToken;
};

struct TEndpoints {
  std::string tokenUrl;
  std::string deviceUrl;
  std::string scope;
};

// The URLs and scope to use, or a clear error: an unknown provider, a
// custom one without a token URL, a tenant that is not a plain name.
Result<TEndpoints> ResolveEndpoints(const TEndpointSettings& s);

}  // namespace kurno::oauth2
