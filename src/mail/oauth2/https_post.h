#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/result.h"

// A form POST over HTTPS (libcurl on POSIX, WinHTTP on Windows): TLS 1.2 at
// least, certificates and host names verified (against the CA file alone
// when one is given), HTTPS only, loopback included, no redirects followed,
// the whole exchange bounded in time and the reply in size.
namespace kurno::oauth2 {

struct THttpsOptions {
  std::string caFile;     // trusted certificates (PEM); empty: the system's
  int timeoutMs = 60000;  // the whole request, connect included
};

struct THttpsReply {
  long status = 0;
  std::string body;
};

using TFormFields = std::vector<std::pair<std::string, std::string>>;

// The replies of token endpoints are small; a larger one ends the request.
inline constexpr size_t kMaxReplyBody = 256 * 1024;

// The fields go URL-encoded (application/x-www-form-urlencoded). An error
// names the URL and what failed; it never holds a field's value.
Result<THttpsReply> PostForm(const std::string& url, const TFormFields& fields,
                             const THttpsOptions& options);

}  // namespace kurno::oauth2
