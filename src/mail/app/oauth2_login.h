#pragma once
#include <istream>
#include <ostream>

#include "mail/app/drives.h"
#include "mail/app/startup.h"
#include "platform/clock.h"

// "kurnomail --oauth2-login": the first sign-in of the mailbox user by the
// device authorization grant, for the configuration file that parameters 1
// and 2 name (the host's own command line, with the option added). The
// address and the code go to `out`; the refresh token goes only to the
// token file.
namespace kurno::kurnomail {

// 0 when the refresh token was stored, 1 otherwise (the reason on `err`).
int RunOAuth2Login(const TStartupParams& params, const TDrives& drives, IClock& clock,
                   std::ostream& out, std::ostream& err);

// "kurnomail --oauth2-store-token": stores a refresh token obtained some
// other way (a provider that refuses the device grant for mail), read as one
// line from `in`, into the same token file and in the same form as the
// sign-in would (owner-only on Linux, sealed for the user on Windows). The
// token never appears on the command line. 0 when stored, 1 otherwise.
int RunOAuth2StoreToken(const TStartupParams& params, const TDrives& drives, std::istream& in,
                        std::ostream& out, std::ostream& err);

}  // namespace kurno::kurnomail
