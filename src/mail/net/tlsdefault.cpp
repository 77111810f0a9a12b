#include <mutex>

#include "mail/net/customtls.h"
#include "mail/net/tls_openssl.h"

namespace kurno::net {
namespace {

std::mutex gLock;
TlsPluginClass gDefault;

}  // namespace

TlsPluginClass DefaultTlsPlugin() {
  std::lock_guard<std::mutex> hold(gLock);
  if (!gDefault) {
    // TLS stays unavailable (every attempt fails with the plain plug-in's
    // text) when the library cannot start.
    gDefault = LoadTlsLibrary() ? TlsPluginOf<TTlsOpenSSL>() : TlsPluginOf<TTlsNone>();
  }
  return gDefault;
}

void SetDefaultTlsPlugin(TlsPluginClass plugin) {
  std::lock_guard<std::mutex> hold(gLock);
  gDefault = std::move(plugin);
}

}  // namespace kurno::net
