// The device-code first sign-in against the fake HTTPS endpoint, its waits
// driven by the injected clock: pending, slow-down and success answers, an
// expired code, a refusal, and a code that runs out while pending.
#include "mail/oauth2/device_flow.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>

#include "mail/oauth2/token_file.h"
#include "oauth2/token_endpoint.h"
#include "support/fake_clock.h"
#include "support/process.h"

namespace kurno::oauth2 {
namespace {

using kurno::testing::TempDir;

class DeviceFlowTest : public ::testing::Test {
 protected:
  // One endpoint process serves every test of the suite, including the fault cases that derive
  // from this fixture, so its request log keeps growing from test to test.
  static void SetUpTestSuite() { endpoint_ = std::make_unique<test::TokenEndpoint>(); }
  static void TearDownTestSuite() { endpoint_.reset(); }
  void SetUp() override {
    ASSERT_TRUE(endpoint_->ok()) << endpoint_->error();
    // Marks where this test's requests begin in the shared log, so NewRequests sees only the
    // requests made afterwards.
    seen_ = endpoint_->Requests().size();
  }

  // device and poll are paths on the endpoint. The token file goes in this test's own temporary
  // folder, and the endpoint's test CA is the only CA passed.
  TDeviceLoginSettings Settings(const std::string& device, const std::string& poll) const {
    TDeviceLoginSettings s;
    s.deviceUrl = endpoint_->Url(device);
    s.tokenUrl = endpoint_->Url(poll);
    s.clientId = "client-1";
    s.clientSecret = "SECRET-client";
    s.scope = "https://outlook.office.com/SMTP.Send offline_access";
    s.tokenFile = dir_ / "token";
    s.https.caFile = endpoint_->CaFile();
    s.https.timeoutMs = 10000;
    return s;
  }

  // Parses each log line after seen_ as JSON; a line that is not JSON makes parse throw, which
  // fails the test.
  std::vector<nlohmann::json> NewRequests() const {
    std::vector<nlohmann::json> out;
    auto all = endpoint_->Requests();
    for (size_t i = seen_; i < all.size(); ++i) out.push_back(nlohmann::json::parse(all[i]));
    return out;
  }

  static inline std::unique_ptr<test::TokenEndpoint> endpoint_;
  TempDir dir_;
  size_t seen_ = 0;
  // The flow waits through this clock, so the waits are counted rather than spent.
  FakeClock clock_;
  std::string shown_;
  // Collects every prompt line the flow shows, both for comparison and for the check that no
  // secret is printed.
  TShowPrompt show_ = [this](const std::string& t) { shown_ += t + "\n"; };
};

TEST_F(DeviceFlowTest, PendingSlowDownThenSuccessStoresTheRefreshToken) {
  const Status r = RunDeviceLogin(Settings("/device", "/poll-ok"), clock_, show_);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(shown_, "Abra https://login.example.test/device e informe o código ABCD-EFGH\n");
  // Every wait honours the interval: 5, 5, then 10 after slow_down, 10.
  EXPECT_EQ(clock_.sleeps(), 4u);
  // 5 + 5 + 10 + 10 s = 30000 ms.
  EXPECT_EQ(clock_.sleptMs(), 30000u);
  auto stored = ReadTokenFile(dir_ / "token");
  ASSERT_TRUE(stored.ok()) << stored.error().message;
  EXPECT_EQ(*stored, "SECRET-rt-device");
  auto reqs = NewRequests();
  // One device-code request followed by four token polls, one after each wait.
  ASSERT_EQ(reqs.size(), 5u);
  EXPECT_EQ(reqs[0]["form"],
            (nlohmann::json{{"client_id", "client-1"},
                            {"scope", "https://outlook.office.com/SMTP.Send offline_access"}}));
  EXPECT_EQ(reqs[1]["form"],
            (nlohmann::json{{"grant_type", "urn:ietf:params:oauth:grant-type:device_code"},
                            {"device_code", "SECRET-device-code"},
                            {"client_id", "client-1"},
                            {"client_secret", "SECRET-client"}}));
  // Neither the device code nor the client secret may appear in the prompt.
  EXPECT_EQ(shown_.find("SECRET"), std::string::npos);
}

struct DeviceFault {
  const char* name;
  std::string device;
  std::string poll;
  ErrorKind kind;
  std::string inMessage;
  uint32_t polls;  // token endpoint requests made
};
// Gives the case's label in test output instead of a byte dump.
void PrintTo(const DeviceFault& c, std::ostream* os) {
  *os << c.name;
}

class DeviceFlowFault : public DeviceFlowTest, public ::testing::WithParamInterface<DeviceFault> {};

TEST_P(DeviceFlowFault, EndsWithAClearErrorAndNoFile) {
  const DeviceFault& k = GetParam();
  const Status r = RunDeviceLogin(Settings(k.device, k.poll), clock_, show_);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind, k.kind);
  EXPECT_NE(r.error().message.find(k.inMessage), std::string::npos) << r.error().message;
  EXPECT_EQ(r.error().message.find("SECRET"), std::string::npos);
  // One device request plus the expected polls. Cases that fail on the device answer expect 0
  // polls, meaning no token request was made.
  EXPECT_EQ(NewRequests().size(), 1u + k.polls);
  // A failed login must leave no token file.
  EXPECT_FALSE(ReadTokenFile(dir_ / "token").ok());
}

// Cases are named by index because the labels contain spaces, which gtest does not accept in test
// names.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceFlowFault,
    ::testing::Values(
        DeviceFault{"expired_token", "/device", "/poll-expired", ErrorKind::kTimeout,
                    "--oauth2-login", 2},
        DeviceFault{"access_denied", "/device", "/poll-denied", ErrorKind::kAccess, "recusada", 1},
        // expires_in 12 with interval 5: polls at 5, 10 and 15 s, then it has run out.
        DeviceFault{"code runs out while pending", "/device-short", "/poll-pending",
                    ErrorKind::kTimeout, "expirou", 3},
        DeviceFault{"no refresh token", "/device", "/poll-no-refresh", ErrorKind::kProtocol,
                    "offline_access", 1},
        DeviceFault{"verification address not HTTPS", "/device-http", "/poll-ok",
                    ErrorKind::kProtocol, "HTTPS", 0},
        DeviceFault{"device endpoint answers HTML", "/html", "/poll-ok", ErrorKind::kProtocol,
                    "não é JSON", 0}),
    [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace kurno::oauth2
