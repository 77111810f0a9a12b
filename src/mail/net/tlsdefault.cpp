/*
 * Keeps one process-wide default TLS plug-in under a mutex: the first read with none set takes the
 * platform's plug-in, and the setter replaces it.
 */
#include "mail/net/tlsdefault.h"

#include <mutex>

#include "mail/net/customtls.h"

namespace kurno::net {
namespace {

std::mutex gLock;
TlsPluginClass gDefault;

}  // namespace

TlsPluginClass DefaultTlsPlugin() {
  std::lock_guard<std::mutex> hold(gLock);
  if (!gDefault) gDefault = PlatformTlsPlugin();
  return gDefault;
}

void SetDefaultTlsPlugin(TlsPluginClass plugin) {
  std::lock_guard<std::mutex> hold(gLock);
  gDefault = std::move(plugin);
}

}  // namespace kurno::net
