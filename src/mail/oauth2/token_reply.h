#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"

// Reading a token endpoint's reply (RFC 6749 sections 5.1 and 5.2). The
// reply comes from the network and is checked field by field; the error
// texts name what was wrong and never repeat a token or the body.
namespace kurno::oauth2 {

struct TTokenReply {
  std::string accessToken;
  int64_t expiresInSeconds = 0;
  std::string refreshToken;  // empty when the provider did not rotate it
};

// Bounds of a believable lifetime: a token that claims to live less than a
// second or more than a week is not believed.
inline constexpr int64_t kMinExpiresIn = 1;
inline constexpr int64_t kMaxExpiresIn = 7 * 24 * 3600;

// What the user is told when the refresh token no longer works.
inline constexpr const char* kSignInAgainText =
    "O token de atualização do OAuth2 foi revogado ou expirou; entre de novo com "
    "kurnomail --oauth2-login";

// A token as it can go on the wire: printable ASCII without blanks, at
// most 8 KiB.
bool IsTokenText(std::string_view s);

// Printable ASCII only, cut at `max` characters (for provider texts shown).
std::string PrintableText(std::string_view s, size_t max = 300);

// The reply's fields, or a clear error. `httpStatus` is the HTTP status
// the body came with; `refreshGrant` tells how "invalid_grant" reads.
Result<TTokenReply> ParseTokenReply(long httpStatus, std::string_view body, bool refreshGrant);

}  // namespace kurno::oauth2
