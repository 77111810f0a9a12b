#pragma once
#include <string>

#include "platform/result.h"

// The file that keeps the refresh token between runs: one line, readable by
// its owner only. A file others can read is refused, not used: the token
// in it must be taken as known to them. A new token replaces the file
// atomically (a new file written beside it, then renamed over it), so a
// crash never leaves half a token.
namespace kurno::oauth2 {

// The refresh token stored in `path`, or a clear error: missing, empty,
// not a token, too open, not a regular file, not the user's own.
Result<std::string> ReadTokenFile(const std::string& path);

// Writes `token` as the file's only line, created 0600.
Status WriteTokenFile(const std::string& path, const std::string& token);

}  // namespace kurno::oauth2
