#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "mail/oauth2/https_post.h"
#include "platform/clock.h"
#include "platform/result.h"

// The first sign-in of a mailbox user by the device authorization grant
// (RFC 8628): the program shows an address and a code, the user signs in
// there on any device, and the program polls the token endpoint until the
// provider answers with the tokens. The refresh token goes to the token
// file; nothing secret is shown.
namespace kurno::oauth2 {

struct TDeviceAuthorization {
  std::string deviceCode;
  std::string userCode;
  std::string verificationUri;
  int64_t expiresInSeconds = 0;
  int64_t intervalSeconds = 5;  // RFC 8628 section 3.2: 5 when not given
};

// The device authorization reply, checked: the codes printable, the
// address HTTPS, the lifetime and interval believable.
Result<TDeviceAuthorization> ParseDeviceAuthorization(long httpStatus, std::string_view body);

struct TDeviceLoginSettings {
  std::string deviceUrl;
  std::string tokenUrl;
  std::string clientId;
  std::string clientSecret;  // some providers want it even here
  std::string scope;
  std::string tokenFile;
  THttpsOptions https;
};

// Shows the user what to do (the address and the code).
using TShowPrompt = std::function<void(const std::string& text)>;

// Runs the whole flow; the waits between polls go through `clock`.
Status RunDeviceLogin(const TDeviceLoginSettings& s, IClock& clock, const TShowPrompt& show);

}  // namespace kurno::oauth2
