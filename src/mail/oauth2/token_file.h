#pragma once
#include <string>

#include "platform/result.h"

// The file that keeps the refresh token between runs, kept from other
// users: on POSIX one line, readable by its owner only (a file others can
// read is refused, not used: the token in it must be taken as known to
// them); on Windows the token sealed for the current user by the system's
// data protection (a file that does not unseal for this user is refused).
// A new token replaces the file atomically (a new file written beside it,
// then renamed over it), so a crash never leaves half a token.
namespace kurno::oauth2 {

// The refresh token stored in `path`, or a clear error: missing, empty,
// not a token, too open, not a regular file, not the user's own.
Result<std::string> ReadTokenFile(const std::string& path);

// Writes `token` as the file's only line, created 0600 (POSIX), or sealed
// for the current user (Windows).
Status WriteTokenFile(const std::string& path, const std::string& token);

}  // namespace kurno::oauth2
