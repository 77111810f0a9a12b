/*
 * Builds the two bearer-token SASL responses as raw strings for the caller to Base64-encode, and
 * checks tokens and user names before they go into those strings. It also turns a server's error
 * challenge into one short line. DescribeErrorChallenge decodes the Base64, parses JSON with
 * exceptions off, collects the known fields in their fixed order, and passes the joined text
 * through Printable, which drops unprintable bytes and caps the length.
 */
#include "mail/smtp/oauthsasl.h"

#include <nlohmann/json.hpp>

#include "mail/mime/codecs.h"
#include "platform/ascii.h"

namespace kurno::smtp::oauth {
namespace {

// Providers' tokens run to a few kilobytes; RFC 4954 allows an AUTH line
// of 12288 octets, which the Base64 of this fits.
constexpr size_t kMaxToken = 8 * 1024;
constexpr size_t kMaxUser = 1024;
constexpr size_t kMaxShown = 300;

bool IsTokenChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || ascii::IsDigit(c) || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == '+' || c == '/';
}

// Printable ASCII only, at most kMaxShown characters.
std::string Printable(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (out.size() >= kMaxShown) break;
    if (c >= ' ' && c <= '~') out += c;
  }
  return out;
}

// The JSON fields RFC 7628 section 3.2.2 names, in its order.
constexpr const char* kErrorFields[] = {"status", "schemes", "scope", "openid-configuration"};

}  // namespace

// Accepts a run of token characters followed only by '=' padding: "ab==" passes, "==" fails
// because i stays 0, and "a=b" fails because the scan stops at index 2 of 3.
bool IsBearerToken(std::string_view token) {
  if (token.empty() || token.size() > kMaxToken) return false;
  size_t i = 0;
  while (i < token.size() && IsTokenChar(token[i])) ++i;
  if (i == 0) return false;
  while (i < token.size() && token[i] == '=') ++i;
  return i == token.size();
}

bool IsSaslUser(std::string_view user) {
  if (user.size() > kMaxUser) return false;
  for (char c : user) {
    // Bytes above 127, as in UTF-8 names, pass; only C0 controls and DEL are refused.
    const auto u = static_cast<unsigned char>(c);
    if (u < ' ' || u == 0x7f) return false;
  }
  return true;
}

std::string XOAuth2Response(std::string_view user, std::string_view token) {
  std::string r = "user=";
  r += user;
  r += "\x01"
       "auth=Bearer ";
  r += token;
  r += "\x01\x01";
  return r;
}

std::string OAuthBearerResponse(std::string_view user, std::string_view token) {
  std::string r = "n,a=";
  for (char c : user) {
    if (c == ',')
      r += "=2C";
    else if (c == '=')
      r += "=3D";
    else
      r += c;
  }
  r += ",\x01"
       "auth=Bearer ";
  r += token;
  r += "\x01\x01";
  return r;
}

std::string DescribeErrorChallenge(std::string_view base64) {
  const std::string raw = mime::Base64Decode(ascii::Trim(base64));
  // No exceptions: a broken challenge is shown, not thrown.
  const auto json = nlohmann::json::parse(raw, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return Printable(raw);
  std::string out;
  for (const char* field : kErrorFields) {
    auto it = json.find(field);
    if (it == json.end()) continue;
    std::string value;
    // A status sent as the number 401 becomes "401"; arrays, objects, booleans and non-integer
    // numbers are skipped.
    if (it->is_string())
      value = it->get<std::string>();
    else if (it->is_number_integer())
      value = std::to_string(it->get<long long>());
    else
      continue;
    if (!out.empty()) out += ", ";
    out += field;
    out += ' ';
    out += value;
  }
  // The cap applies to the joined text: {"status":"401","scope":"x"} yields "status 401, scope x".
  return Printable(out);
}

}  // namespace kurno::smtp::oauth
