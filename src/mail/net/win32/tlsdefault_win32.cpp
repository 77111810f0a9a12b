#include "mail/net/tls_schannel.h"
#include "mail/net/tlsdefault.h"

namespace kurno::net {

// SChannel is part of the system: TLS is unavailable only when its security
// package cannot be reached.
TlsPluginClass PlatformTlsPlugin() {
  return SChannelAvailable() ? TlsPluginOf<TTlsSChannel>() : TlsPluginOf<TTlsNone>();
}

}  // namespace kurno::net
