#pragma once
// The fake token endpoint as the Windows tests find it: CTest's fixture
// (endpoint_fixture.sh) runs it on the Linux side and leaves its port, its
// test CAs and its request log in one folder.
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"

namespace kurno::test {

inline std::string EndpointFile(const std::string& name) {
  return std::string(KURNO_OAUTH2_ENDPOINT_DIR) + "\\" + name;
}

inline bool EndpointRunning() {
  return !testing::ReadFile(EndpointFile("port")).empty();
}

inline std::string EndpointUrl(const std::string& path) {
  std::string port = testing::ReadFile(EndpointFile("port"));
  while (!port.empty() && (port.back() == '\n' || port.back() == '\r')) port.pop_back();
  return "https://localhost:" + port + path;
}

// The requests received so far, one compact JSON line each.
inline std::vector<std::string> EndpointRequests() {
  std::istringstream in(testing::ReadFile(EndpointFile("requests.log")));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

}  // namespace kurno::test
