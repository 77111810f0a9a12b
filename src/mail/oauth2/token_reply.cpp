/*
 * Checks a token endpoint's JSON reply in order: JSON object, provider error, HTTP status, then
 * access_token, token_type, expires_in and an optional refresh_token. A string "error" field is
 * reported before the status is looked at, so a 400 carrying a provider error gives the provider's
 * code. Failures are protocol errors, except the codes ProviderError marks as access errors.
 */
#include "mail/oauth2/token_reply.h"

#include <nlohmann/json.hpp>

#include "platform/ascii.h"

namespace kurno::oauth2 {
namespace {

using nlohmann::json;

// This 8 KiB bound applies to both access and refresh tokens through IsTokenText.
constexpr size_t kMaxToken = 8 * 1024;

Error Fail(std::string text) {
  return MakeError(ErrorKind::kProtocol, "OAuth2: " + text);
}

// The provider's own error (RFC 6749 section 5.2), its description shown
// as printable text.
Error ProviderError(const json& j, bool refreshGrant) {
  // Called only when "error" is a string, so this get cannot throw.
  const std::string code = j["error"].get<std::string>();
  // With a refresh grant, invalid_grant means the stored refresh token no longer works, so the
  // user gets the sign-in-again text instead of the provider's words.
  if (code == "invalid_grant" && refreshGrant) {
    return MakeError(ErrorKind::kAccess, kSignInAgainText);
  }
  // The code is cut to 64 printable characters; the description uses PrintableText's default of
  // 300.
  std::string text = "o servidor de tokens recusou o pedido: " + PrintableText(code, 64);
  auto d = j.find("error_description");
  if (d != j.end() && d->is_string()) text += " (" + PrintableText(d->get<std::string>()) + ")";
  // These codes are about the client or the grant, so they become kAccess; any other code is
  // kProtocol.
  const bool access = code == "invalid_client" || code == "unauthorized_client" ||
                      code == "invalid_grant" || code == "access_denied";
  return MakeError(access ? ErrorKind::kAccess : ErrorKind::kProtocol, "OAuth2: " + text);
}

// expires_in as RFC 6749 gives it (a number) or as some servers send it (a
// string of digits).
bool ReadExpiresIn(const json& v, int64_t& out) {
  if (v.is_number_integer()) {
    out = v.get<int64_t>();
    return true;
  }
  // A value above INT64_MAX is clamped here and then fails the kMaxExpiresIn check.
  if (v.is_number_unsigned()) {
    const auto u = v.get<uint64_t>();
    out = u > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(u);
    return true;
  }
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    // At most twelve digits keeps n far below INT64_MAX, so the loop cannot overflow. "3600" gives
    // 3600, while "+3600" or "" is refused.
    if (s.empty() || s.size() > 12) return false;
    int64_t n = 0;
    for (char c : s) {
      if (!ascii::IsDigit(c)) return false;
      n = n * 10 + (c - '0');
    }
    out = n;
    return true;
  }
  // Floats, booleans and null are refused, e.g. 3600.0.
  return false;
}

}  // namespace

bool IsTokenText(std::string_view s) {
  if (s.empty() || s.size() > kMaxToken) return false;
  for (char c : s) {
    // Bytes 0x80 and up are refused either way: as negatives by the first test when char is
    // signed, by the second when it is unsigned.
    if (c <= ' ' || c > '~') return false;
  }
  return true;
}

std::string PrintableText(std::string_view s, size_t max) {
  std::string out;
  for (char c : s) {
    // The limit counts characters kept, not read, so dropped bytes do not use it up.
    if (out.size() >= max) break;
    if (c >= ' ' && c <= '~') out += c;
  }
  return out;
}

Result<TTokenReply> ParseTokenReply(long httpStatus, std::string_view body, bool refreshGrant) {
  // This is the non-throwing parse: bad JSON gives a discarded value instead of an exception.
  const json j = json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    return Fail("a resposta do servidor de tokens não é JSON (HTTP " + std::to_string(httpStatus) +
                ")");
  }
  auto err = j.find("error");
  if (err != j.end() && err->is_string()) return ProviderError(j, refreshGrant);
  // A body without a provider error still fails on any status but 200.
  if (httpStatus != 200) {
    return Fail("o servidor de tokens respondeu HTTP " + std::to_string(httpStatus));
  }
  TTokenReply r;
  auto at = j.find("access_token");
  if (at == j.end() || !at->is_string() || !IsTokenText(at->get<std::string>())) {
    return Fail("a resposta do servidor de tokens não traz um access_token válido");
  }
  r.accessToken = at->get<std::string>();
  auto tt = j.find("token_type");
  // token_type may be absent; when present it must be Bearer in any case.
  if (tt != j.end() &&
      (!tt->is_string() || !ascii::EqualsNoCase(tt->get<std::string>(), "Bearer"))) {
    return Fail("o servidor de tokens não deu um token do tipo Bearer");
  }
  auto ei = j.find("expires_in");
  if (ei == j.end()) return Fail("a resposta do servidor de tokens não traz expires_in");
  // expires_in is required, and 0, a negative value or anything over a week is refused.
  if (!ReadExpiresIn(*ei, r.expiresInSeconds) || r.expiresInSeconds < kMinExpiresIn ||
      r.expiresInSeconds > kMaxExpiresIn) {
    return Fail("a resposta do servidor de tokens traz um expires_in absurdo");
  }
  auto rt = j.find("refresh_token");
  // An absent refresh_token leaves r.refreshToken empty, which TTokenProvider treats as no
  // rotation.
  if (rt != j.end()) {
    if (!rt->is_string() || !IsTokenText(rt->get<std::string>())) {
      return Fail("a resposta do servidor de tokens traz um refresh_token inválido");
    }
    r.refreshToken = rt->get<std::string>();
  }
  return r;
}

}  // namespace kurno::oauth2
