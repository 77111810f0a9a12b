#pragma once
#include <cstdint>
#include <mutex>
#include <string>

#include "mail/oauth2/https_post.h"
#include "mail/oauth2/presets.h"
#include "platform/clock.h"
#include "platform/result.h"

// Access tokens for SMTP sign-in, from a token endpoint by the
// refresh-token grant (a mailbox user signed in once; the refresh token
// lives in the token file) or the client-credentials grant (an application
// of the shop's administrator). A token is kept until shortly before it
// expires; a rotated refresh token replaces the file's at once. One
// provider may serve several deliveries at once (a background send beside
// a direct one): its calls are serialised, so that two of them never spend
// the same refresh token, which a rotating provider honours only once.
namespace kurno::oauth2 {

struct TTokenProviderSettings {
  TGrant grant = TGrant::RefreshToken;
  std::string tokenUrl;
  std::string scope;
  std::string clientId;
  std::string clientSecret;  // may be empty for public clients (refresh grant)
  std::string tokenFile;     // the refresh token (refresh grant only)
  THttpsOptions https;
};

// A token is renewed this long before the provider says it expires, so
// that it does not run out between the login and the message.
inline constexpr int64_t kRenewMarginSeconds = 60;

class TTokenProvider {
 public:
  TTokenProvider(TTokenProviderSettings settings, IClock& clock);

  // A valid access token: the one kept, or a new one from the endpoint.
  Result<std::string> AccessToken();
  // Forgets the kept token (the server refused it): the next AccessToken
  // asks the endpoint.
  void Invalidate();

 private:
  Result<std::string> Fetch();

  TTokenProviderSettings settings_;
  IClock& clock_;
  std::mutex lock_;
  std::string token_;
  uint32_t obtainedAt_ = 0;
  uint32_t lifetimeMs_ = 0;
  bool valid_ = false;
};

}  // namespace kurno::oauth2
