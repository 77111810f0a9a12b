#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "net/support/test_pki.h"

// The fake token endpoint (token_endpoint.py) as a direct child process on
// a loopback port the OS picks, with a certificate issued at test time by
// a test CA; stopped by its process id.
namespace kurno::test {

class TokenEndpoint {
 public:
  TokenEndpoint();
  ~TokenEndpoint();
  TokenEndpoint(const TokenEndpoint&) = delete;
  TokenEndpoint& operator=(const TokenEndpoint&) = delete;

  bool ok() const { return port_ > 0; }
  const std::string& error() const { return error_; }
  // The CA that signed the endpoint's certificate (for CertCAFile).
  const std::string& CaFile() const { return pki_.CaFile(); }
  std::string Url(const std::string& path) const;
  // The requests received so far, one compact JSON line each.
  std::vector<std::string> Requests() const;

 private:
  TestPki pki_;
  std::string log_;
  std::string error_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace kurno::test
