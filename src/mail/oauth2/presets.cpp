/*
 * Turns endpoint settings into the token URL, device URL and scope to use. A named provider fills
 * whatever the settings leave empty from a fixed table, putting the tenant into the URL's {tenant}
 * slot. An empty or "custom" provider takes the settings as given and needs only a token URL. The
 * tenant is checked before it is substituted, and only when the preset's token URL has the slot.
 */
#include "mail/oauth2/presets.h"

#include "platform/ascii.h"

namespace kurno::oauth2 {
namespace {

// FindPreset looks entries up here by name. An entry whose URLs have no {tenant} slot never has
// its tenant checked, so its empty default tenant is never used.
constexpr TProviderPreset kPresets[] = {
    {"microsoft", "https://login.microsoftonline.com/{tenant}/oauth2/v2.0/token",
     "https://login.microsoftonline.com/{tenant}/oauth2/v2.0/devicecode",
     "https://outlook.office.com/SMTP.Send offline_access",
     "https://outlook.office365.com/.default", "organizations"},
    {"google", "https://oauth2.googleapis.com/token", "https://oauth2.googleapis.com/device/code",
     "https://mail.google.com/", "https://mail.google.com/", ""},
};

// A tenant goes into the URL's path: a GUID or a domain name, nothing that
// could change the URL's shape.
bool IsTenant(std::string_view t) {
  // 253 characters is the longest a domain name can be. An empty tenant is refused, so a preset
  // with the slot needs either a default or a given tenant.
  if (t.empty() || t.size() > 253) return false;
  for (char c : t) {
    const bool ok = ascii::IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    c == '-' || c == '.' || c == '_';
    if (!ok) return false;
  }
  // Dots are allowed inside a name, but "." or ".." alone would act as path segments.
  return t != "." && t != "..";
}

// Only the first occurrence is replaced. A URL without the slot comes back unchanged.
std::string Replace(std::string s, std::string_view what, std::string_view with) {
  const auto at = s.find(what);
  if (at != std::string::npos) s.replace(at, what.size(), with);
  return s;
}

}  // namespace

// The scan ignores case, so "Custom" and "custom" match alike. The pointer goes into the static
// table and stays valid for the program's life.
const TProviderPreset* FindPreset(std::string_view name) {
  for (const auto& p : kPresets) {
    if (ascii::EqualsNoCase(name, p.name)) return &p;
  }
  return nullptr;
}

Result<TEndpoints> ResolveEndpoints(const TEndpointSettings& s) {
  TEndpoints e{s.tokenUrl, s.deviceUrl, s.scope};
  const std::string_view provider = ascii::Trim(s.provider);
  // The provider is trimmed before comparing, so " custom " counts as custom.
  if (provider.empty() || ascii::EqualsNoCase(provider, "custom")) {
    if (e.tokenUrl.empty()) {
      return MakeError(ErrorKind::kInvalidInput,
                       "OAuth2: o provedor \"custom\" precisa de OAuth2TokenUrl");
    }
    return e;
  }
  const TProviderPreset* p = FindPreset(provider);
  if (!p) {
    return MakeError(ErrorKind::kInvalidInput, "OAuth2: provedor desconhecido \"" +
                                                   std::string(provider) +
                                                   "\" (use microsoft, google ou custom)");
  }
  // An unset tenant falls back to the preset's default, e.g. "organizations" for the first entry.
  std::string tenant = s.tenant.empty() ? p->defaultTenant : s.tenant;
  // The test looks at the preset's URL, not the one in use, so the tenant is checked even when
  // both URLs are given explicitly.
  if (std::string_view(p->tokenUrl).find("{tenant}") != std::string_view::npos &&
      !IsTenant(tenant)) {
    return MakeError(ErrorKind::kInvalidInput, "OAuth2: OAuth2Tenant inválido");
  }
  if (e.tokenUrl.empty()) e.tokenUrl = Replace(p->tokenUrl, "{tenant}", tenant);
  if (e.deviceUrl.empty()) e.deviceUrl = Replace(p->deviceUrl, "{tenant}", tenant);
  if (e.scope.empty()) {
    // Client credentials get the application scope; every other grant gets the delegated one.
    e.scope = s.grant == TGrant::ClientCredentials ? p->applicationScope : p->delegatedScope;
  }
  return e;
}

}  // namespace kurno::oauth2
