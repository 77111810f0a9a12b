#pragma once
#include "mail/net/customtls.h"

namespace kurno::net {

// The platform's own TLS plug-in (OpenSSL on Linux, SChannel on Windows),
// or TTlsNone when the platform's TLS library cannot start. One file per
// platform implements it.
TlsPluginClass PlatformTlsPlugin();

}  // namespace kurno::net
