#pragma once

namespace kurno::net {

// The default TLS 1.2 cipher list: forward-secret key exchange with an
// authenticated cipher only. The OpenSSL plug-in passes it to the library;
// the SChannel plug-in takes it as "the system's suites, refusing a key
// exchange without forward secrecy" and refuses any other list.
inline constexpr const char* kForwardSecretCiphers =
    "ECDHE+AESGCM:ECDHE+CHACHA20:DHE+AESGCM:DHE+CHACHA20:!aNULL:!eNULL";

}  // namespace kurno::net
