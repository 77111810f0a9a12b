#pragma once
#include <cstdint>
#include <string>

namespace kurno::net {

// What every protocol client shares: the server, the local interface, the
// reply time-out and the credentials.
class TNetClient {
 public:
  virtual ~TNetClient() = default;

  std::string TargetHost = "127.0.0.1";
  std::string TargetPort = "0";
  std::string IPInterface = "0.0.0.0";  // local address to bind; "any"
  int32_t Timeout = 5000;               // milliseconds
  std::string UserName;
  std::string Password;
};

}  // namespace kurno::net
