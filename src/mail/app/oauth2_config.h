#pragma once
#include <string>

#include "mail/app/drives.h"
#include "mail/app/settings.h"
#include "mail/oauth2/settings.h"
#include "platform/result.h"

// KurnoMail's OAuth 2.0 keys turned into the token provider's and the
// device sign-in's settings, with the token file found where the user
// means it: a drive path ("X:\...") through the drives, an absolute path as
// it is, and a relative one beside the configuration file, so that the
// host's working folder (which differs between its jobs) does not matter.
namespace kurno::kurnomail {

// `configLocalPath` is the configuration file's local path. An error names
// the key that cannot take effect; it never holds a secret.
Result<oauth2::TOAuth2Config> OAuth2ConfigOf(const TSettings& s, const std::string& configLocalPath,
                                             const TDrives& drives,
                                             const oauth2::THttpsOptions& https);

// The local path of the token file as OAuth2TokenFile gives it.
Result<std::string> ResolveTokenFile(const std::string& value, const std::string& configLocalPath,
                                     const TDrives& drives);

}  // namespace kurno::kurnomail
