#pragma once
#include <string>

#include "mail/oauth2/token_provider.h"
#include "mail/smtp/smtpclient.h"

// SMTP sign-in with an access token from the provider. A token the server
// refuses with 535 may have been revoked or expired early on the
// provider's side: it is dropped, a new one is fetched, and the login is
// tried once more; a second refusal stands.
namespace kurno::oauth2 {

// Where a failed sign-in stopped, so that a caller that retries knows what
// a retry could change.
enum class TLoginFailure {
  None,
  Provider,      // no token: the provider's error, the server never asked
  TokenRefused,  // the server refused the token, also the renewed one
  Server,        // any other failure of the SMTP session (connection, reply)
};

struct TLoginResult {
  TLoginFailure failure = TLoginFailure::None;
  // Why it failed: the provider's error, or the server's refusal (the
  // client's ResultString). Never a token.
  std::string error;
  bool ok() const { return failure == TLoginFailure::None; }
};

TLoginResult SignInWithAccessToken(smtp::TSmtpClient& client, TTokenProvider& tokens);

// True when the client is logged in. On false, `error` tells why: the
// provider's error, or the server's refusal (the client's ResultString).
bool LoginWithAccessToken(smtp::TSmtpClient& client, TTokenProvider& tokens, std::string& error);

}  // namespace kurno::oauth2
