// What a token endpoint and an SMTP server send back about OAuth 2.0: the
// token reply, the device authorization reply and the JSON error of a 334
// challenge. Whatever the bytes, a reply taken is one that can be used (a
// token fit for the wire, a lifetime within bounds, an HTTPS address), and
// every text meant for the user holds no control character.
//
// The first byte picks the HTTP status and the grant. With its high bit
// set the rest is not taken as the body itself but builds a JSON object:
// pieces split at 0xFF, each a field name picked from the ones these
// replies use and a value whose first byte makes it a string, a number or
// raw JSON, so that the checks past the parse are reached at once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "mail/mime/codecs.h"
#include "mail/oauth2/device_flow.h"
#include "mail/oauth2/token_reply.h"
#include "mail/smtp/oauthsasl.h"
#include "platform/ascii.h"

namespace {

constexpr const char* kFields[] = {"access_token",     "token_type", "expires_in",
                                   "refresh_token",    "error",      "error_description",
                                   "device_code",      "user_code",  "verification_uri",
                                   "verification_url", "interval",   "status",
                                   "schemes",          "scope",      "openid-configuration"};

constexpr long kStatuses[] = {200, 400, 401, 500};

std::string BuildObject(std::string_view rest) {
  nlohmann::json j = nlohmann::json::object();
  while (!rest.empty()) {
    const size_t cut = rest.find('\xff');
    std::string_view piece = rest.substr(0, cut);
    rest.remove_prefix(cut == std::string_view::npos ? rest.size() : cut + 1);
    if (piece.size() < 2) continue;
    const char* key = kFields[static_cast<unsigned char>(piece[0]) % std::size(kFields)];
    const unsigned kind = static_cast<unsigned char>(piece[1]) % 3;
    const std::string value(piece.substr(2));
    if (kind == 0) {
      j[key] = value;
    } else if (kind == 1) {
      j[key] = std::strtoll(value.c_str(), nullptr, 10);
    } else {
      nlohmann::json raw = nlohmann::json::parse(value, nullptr, false);
      if (!raw.is_discarded()) j[key] = raw;
    }
  }
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Texts for the user: UTF-8 of our own and printable ASCII of theirs.
void CheckShown(const std::string& text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) std::abort();
  }
}

void CheckPrintable(const std::string& text, size_t max) {
  if (text.size() > max) std::abort();
  for (unsigned char c : text) {
    if (c < 0x20 || c > 0x7e) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  using namespace kurno;
  const unsigned char mode = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string body = (mode & 0x80) != 0 ? BuildObject(rest) : std::string(rest);
  const long status = kStatuses[mode % std::size(kStatuses)];
  const bool refreshGrant = (mode & 0x04) != 0;

  auto reply = oauth2::ParseTokenReply(status, body, refreshGrant);
  if (reply) {
    if (!oauth2::IsTokenText(reply->accessToken)) std::abort();
    if (reply->expiresInSeconds < oauth2::kMinExpiresIn ||
        reply->expiresInSeconds > oauth2::kMaxExpiresIn)
      std::abort();
    if (!reply->refreshToken.empty() && !oauth2::IsTokenText(reply->refreshToken)) std::abort();
  } else {
    CheckShown(reply.error().message);
  }

  auto device = oauth2::ParseDeviceAuthorization(status, body);
  if (device) {
    if (!oauth2::IsTokenText(device->deviceCode)) std::abort();
    if (!ascii::StartsWithNoCase(device->verificationUri, "https://")) std::abort();
    CheckPrintable(device->userCode, 512);
    CheckPrintable(device->verificationUri, 512);
    if (device->expiresInSeconds < 1 || device->intervalSeconds < 1) std::abort();
  } else {
    CheckShown(device.error().message);
  }

  // The challenge as it comes (Base64 text) and as the Base64 of the body.
  CheckPrintable(smtp::oauth::DescribeErrorChallenge(body), 300);
  CheckPrintable(smtp::oauth::DescribeErrorChallenge(mime::Base64Encode(body)), 300);
  return 0;
}
