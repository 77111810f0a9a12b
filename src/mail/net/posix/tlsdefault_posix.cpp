#include "mail/net/tls_openssl.h"
#include "mail/net/tlsdefault.h"

namespace kurno::net {

// TLS stays unavailable (every attempt fails with the plain plug-in's text)
// when the library cannot start.
TlsPluginClass PlatformTlsPlugin() {
  return LoadTlsLibrary() ? TlsPluginOf<TTlsOpenSSL>() : TlsPluginOf<TTlsNone>();
}

}  // namespace kurno::net
