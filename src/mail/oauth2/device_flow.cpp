/*
 * Runs the device authorization grant. RunDeviceLogin posts the client id and scope to the device
 * endpoint, checks the reply with ParseDeviceAuthorization, shows the address and user code, then
 * polls the token endpoint until a refresh token arrives or the code's lifetime ends. Pending and
 * slow_down answers keep the polling going. Expired, denied or malformed answers end the run with
 * an error. Only the refresh token is written to the token file.
 */
#include "mail/oauth2/device_flow.h"

#include <nlohmann/json.hpp>

#include "mail/oauth2/token_file.h"
#include "mail/oauth2/token_reply.h"
#include "platform/ascii.h"

namespace kurno::oauth2 {
namespace {

using nlohmann::json;

constexpr const char* kDeviceGrant = "urn:ietf:params:oauth:grant-type:device_code";
// RFC 8628 section 3.5: slow_down adds 5 seconds to the interval.
constexpr int64_t kSlowDownStep = 5;
// Upper bound on the poll interval, both as accepted from the provider and as reached by repeated
// slow_down steps; an interval of 298 after slow_down becomes min(303, 300) = 300.
constexpr int64_t kMaxInterval = 300;
// An expires_in above an hour is refused, which also bounds how long the polling loop can run.
constexpr int64_t kMaxDeviceLifetime = 3600;

Error Fail(ErrorKind kind, const std::string& text) {
  return MakeError(kind, "OAuth2: " + text);
}

// Only a JSON integer counts: a missing key, a string such as "5" or a float leaves out untouched
// and returns false.
bool ReadInt(const json& j, const char* key, int64_t& out) {
  auto it = j.find(key);
  if (it == j.end()) return false;
  if (it->is_number_integer()) {
    out = it->get<int64_t>();
    return true;
  }
  return false;
}

// Empty when the key is absent or not a string, so callers treat a missing field and a wrongly
// typed one alike.
std::string ReadText(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Shown text must be non-empty, at most 512 bytes and unchanged by PrintableText, so any character
// that PrintableText would alter rejects the whole value.
bool IsShownText(std::string_view s) {
  return !s.empty() && s.size() <= 512 && PrintableText(s, 512) == s;
}

}  // namespace

Result<TDeviceAuthorization> ParseDeviceAuthorization(long httpStatus, std::string_view body) {
  // Parsing without exceptions: malformed input yields a discarded value, which the next line
  // checks.
  const json j = json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    return Fail(ErrorKind::kProtocol,
                "a resposta do pedido de código de dispositivo não é JSON "
                "(HTTP " +
                    std::to_string(httpStatus) + ")");
  }
  const std::string error = ReadText(j, "error");
  // A 200 that carries an error field is still a refusal, and any other status is refused even
  // without one; the provider's error text goes through PrintableText with a limit of 64 before it
  // enters the message.
  if (!error.empty() || httpStatus != 200) {
    return Fail(ErrorKind::kAccess, "o pedido de código de dispositivo foi recusado: " +
                                        (error.empty() ? "HTTP " + std::to_string(httpStatus)
                                                       : PrintableText(error, 64)));
  }
  TDeviceAuthorization d;
  d.deviceCode = ReadText(j, "device_code");
  d.userCode = ReadText(j, "user_code");
  d.verificationUri = ReadText(j, "verification_uri");
  // An older form some providers still send.
  if (d.verificationUri.empty()) d.verificationUri = ReadText(j, "verification_url");
  // The device code is only sent back to the provider, so it needs token characters; the user code
  // is shown, so it needs printable text.
  if (!IsTokenText(d.deviceCode) || !IsShownText(d.userCode)) {
    return Fail(ErrorKind::kProtocol, "a resposta não traz device_code e user_code válidos");
  }
  if (!IsShownText(d.verificationUri) || !ascii::StartsWithNoCase(d.verificationUri, "https://")) {
    return Fail(ErrorKind::kProtocol, "a resposta não traz um endereço de verificação HTTPS");
  }
  // expires_in is required and must lie in 1..3600 seconds.
  if (!ReadInt(j, "expires_in", d.expiresInSeconds) || d.expiresInSeconds < 1 ||
      d.expiresInSeconds > kMaxDeviceLifetime) {
    return Fail(ErrorKind::kProtocol, "a resposta traz um expires_in absurdo");
  }
  // interval is optional: when absent it keeps the default of 5, but when present it must be an
  // integer in 1..300.
  if (j.contains("interval") && (!ReadInt(j, "interval", d.intervalSeconds) ||
                                 d.intervalSeconds < 1 || d.intervalSeconds > kMaxInterval)) {
    return Fail(ErrorKind::kProtocol, "a resposta traz um interval absurdo");
  }
  return d;
}

Status RunDeviceLogin(const TDeviceLoginSettings& s, IClock& clock, const TShowPrompt& show) {
  if (s.clientId.empty()) return Fail(ErrorKind::kInvalidInput, "OAuth2ClientId não foi informado");
  if (s.deviceUrl.empty())
    return Fail(ErrorKind::kInvalidInput, "OAuth2DeviceUrl não foi informado");
  TFormFields ask = {{"client_id", s.clientId}};
  if (!s.scope.empty()) ask.emplace_back("scope", s.scope);
  auto reply = PostForm(s.deviceUrl, ask, s.https);
  if (!reply) return reply.error();
  auto device = ParseDeviceAuthorization(reply->status, reply->body);
  if (!device) return device.error();
  // Only the address and the user code are shown; the device code is not.
  show("Abra " + device->verificationUri + " e informe o código " + device->userCode);

  TFormFields poll = {
      {"grant_type", kDeviceGrant}, {"device_code", device->deviceCode}, {"client_id", s.clientId}};
  if (!s.clientSecret.empty()) poll.emplace_back("client_secret", s.clientSecret);
  int64_t interval = device->intervalSeconds;
  // Elapsed ticks from here are compared with the lifetime in milliseconds; expires_in 900 gives
  // 900000 ms.
  const uint32_t start = clock.TickCount();
  const uint64_t lifetimeMs = static_cast<uint64_t>(device->expiresInSeconds) * 1000;
  while (clock.TickCount() - start < lifetimeMs) {
    // Each poll waits first, so the first request comes one interval after the prompt; the check
    // comes before the sleep, so the last request may go out up to one interval past the lifetime.
    clock.Sleep(static_cast<uint32_t>(interval * 1000));
    auto answer = PostForm(s.tokenUrl, poll, s.https);
    // A transport failure ends the flow at once, with no retry.
    if (!answer) return answer.error();
    const json j = json::parse(answer->body, nullptr, false);
    // A body that is not a JSON object yields no error code and falls through to ParseTokenReply,
    // which judges it.
    const std::string error = j.is_object() ? ReadText(j, "error") : std::string();
    // RFC 8628 section 3.5: the user has not finished yet, or we ask too often.
    if (error == "authorization_pending") continue;
    if (error == "slow_down") {
      // Each slow_down adds 5 seconds, capped at 300: 5 becomes 10, then 15.
      interval = std::min(interval + kSlowDownStep, kMaxInterval);
      continue;
    }
    if (error == "expired_token") {
      return Fail(ErrorKind::kTimeout,
                  "o código expirou antes da entrada; rode kurnomail --oauth2-login de novo");
    }
    if (error == "access_denied") {
      return Fail(ErrorKind::kAccess, "a entrada foi recusada pelo usuário");
    }
    // Any other error code, or a success, is judged by ParseTokenReply together with the HTTP
    // status.
    auto tokens = ParseTokenReply(answer->status, answer->body, false);
    if (!tokens) return tokens.error();
    // Without a refresh token nothing could be stored for later sign-ins, so a reply carrying only
    // an access token is an error.
    if (tokens->refreshToken.empty()) {
      return Fail(ErrorKind::kProtocol,
                  "o provedor não deu um refresh_token (falta offline_access no escopo?)");
    }
    return WriteTokenFile(s.tokenFile, tokens->refreshToken);
  }
  // Reached when the lifetime runs out while the provider is still answering pending or slow_down.
  return Fail(ErrorKind::kTimeout,
              "o código expirou antes da entrada; rode kurnomail --oauth2-login de novo");
}

}  // namespace kurno::oauth2
