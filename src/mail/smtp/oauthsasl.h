#pragma once
#include <string>
#include <string_view>

// The SASL messages of OAuth 2.0 bearer-token sign-in: XOAUTH2 (the form
// the large mail providers introduced before the standard) and OAUTHBEARER
// (RFC 7628), and the reading of the JSON error a server sends back in a
// 334 challenge when it refuses a token. Pure functions: no I/O.
namespace kurno::smtp::oauth {

// A bearer token that can go on the wire as it is: RFC 6750's b64token
// (letters, digits, "-._~+/", then "=" only at the end), at most 8 KiB.
// Anything else (a control character, a blank, a ^A) would change the
// message's fields.
bool IsBearerToken(std::string_view token);

// A user name that fits both messages: no control characters.
bool IsSaslUser(std::string_view user);

// "user=" user ^A "auth=Bearer " token ^A ^A (not yet Base64).
std::string XOAuth2Response(std::string_view user, std::string_view token);

// RFC 7628 section 3.1: the GS2 header "n,a=" user "," with "," and "="
// in the user escaped as "=2C" and "=3D", then ^A "auth=Bearer " token
// ^A ^A (not yet Base64).
std::string OAuthBearerResponse(std::string_view user, std::string_view token);

// RFC 7628 section 3.2.3: the client's answer to an error challenge is a
// lone ^A; the older XOAUTH2 form takes an empty line.
inline constexpr const char* kOAuthBearerErrorAck = "\x01";

// The text of a 334 error challenge (the Base64 after "334 "), decoded for
// the user: "status 401, schemes bearer, scope https://..." from the JSON
// fields the RFC names. The challenge comes from the server and is treated
// as hostile: only printable ASCII survives, the text is cut at 300
// characters, and what is not a JSON object is shown as its printable
// bytes.
std::string DescribeErrorChallenge(std::string_view base64);

}  // namespace kurno::smtp::oauth
