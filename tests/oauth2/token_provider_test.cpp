// The token provider against the fake HTTPS token endpoint: the form fields
// of each grant, the kept token and its renewal on the injected clock, a
// rotated refresh token, and every fault of an endpoint as a clear error
// with no secret in it.
#include "mail/oauth2/token_provider.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>

#include "mail/oauth2/token_file.h"
#include "mail/oauth2/token_reply.h"
#include "oauth2/token_endpoint.h"
#include "support/fake_clock.h"
#include "support/process.h"

namespace kurno::oauth2 {
namespace {

using kurno::testing::ReadFile;
using kurno::testing::TempDir;

// Both values start with "SECRET", so the fault tests can search every error message for that
// marker to show no secret leaked into it.
const char* kRefresh = "SECRET-refresh-1";
const char* kClientSecret = "SECRET-client";

// One fake HTTPS token endpoint is shared by the whole suite, with a fresh temporary directory and
// token file for each test. The endpoint's request log keeps growing across tests, so each test
// counts only the requests it added.
class TokenProviderTest : public ::testing::Test {
 protected:
  // The endpoint is created once per suite. SetUp checks that it started, so a failed start fails
  // every test with the endpoint's own error text.
  static void SetUpTestSuite() { endpoint_ = std::make_unique<test::TokenEndpoint>(); }
  static void TearDownTestSuite() { endpoint_.reset(); }
  void SetUp() override {
    ASSERT_TRUE(endpoint_->ok()) << endpoint_->error();
    // Each test starts from a token file holding kRefresh. Tests that read the file back compare
    // it against kRefresh followed by a newline.
    ASSERT_TRUE(WriteTokenFile(tokenFile_, kRefresh).ok());
    // Records how many requests the shared endpoint had logged before this test; NewRequests
    // counts from this base.
    seen_ = endpoint_->Requests().size();
  }

  // The path picks which canned reply the fake endpoint gives. The settings trust the endpoint's
  // CA file and allow 10 s.
  TTokenProviderSettings Settings(const std::string& path,
                                  TGrant grant = TGrant::RefreshToken) const {
    TTokenProviderSettings s;
    s.grant = grant;
    s.tokenUrl = endpoint_->Url(path);
    s.scope = "https://mail.google.com/";
    s.clientId = "client-1";
    s.clientSecret = kClientSecret;
    s.tokenFile = tokenFile_;
    s.https.caFile = endpoint_->CaFile();
    s.https.timeoutMs = 10000;
    return s;
  }

  // The requests since SetUp, as JSON.
  std::vector<nlohmann::json> NewRequests() const {
    std::vector<nlohmann::json> out;
    auto all = endpoint_->Requests();
    // Entries before seen_ belong to earlier tests. For example, with seen_ = 4 and six logged
    // requests, only entries 4 and 5 are parsed and returned.
    for (size_t i = seen_; i < all.size(); ++i) out.push_back(nlohmann::json::parse(all[i]));
    return out;
  }

  // Inline static, so the single endpoint outlives each fixture instance between SetUpTestSuite
  // and TearDownTestSuite.
  static inline std::unique_ptr<test::TokenEndpoint> endpoint_;
  TempDir dir_;
  // Declared after dir_, so dir_ already exists when this path is built from it.
  std::string tokenFile_ = dir_ / "token";
  size_t seen_ = 0;
  // Injected into each provider so that expiry follows simulated time. Sleep advances it without
  // waiting.
  FakeClock clock_;
};

TEST_F(TokenProviderTest, RefreshGrantSendsItsFieldsAndKeepsTheToken) {
  TTokenProvider p(Settings("/ok"), clock_);
  auto t = p.AccessToken();
  ASSERT_TRUE(t.ok()) << t.error().message;
  // The "at-" prefix shows the token came from the endpoint's reply.
  EXPECT_EQ(t->rfind("at-", 0), 0u);
  auto reqs = NewRequests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0]["form"], (nlohmann::json{{"grant_type", "refresh_token"},
                                             {"refresh_token", kRefresh},
                                             {"client_id", "client-1"},
                                             {"client_secret", kClientSecret},
                                             {"scope", "https://mail.google.com/"}}));
  // Kept until the renewal margin before its 3600 s.
  clock_.Sleep((3600 - kRenewMarginSeconds - 1) * 1000);
  // At 3600 minus the margin minus 1 seconds, the kept token comes back and no request is made.
  EXPECT_EQ(*p.AccessToken(), *t);
  EXPECT_EQ(NewRequests().size(), 1u);
  // Two more seconds put the clock one second past the renewal point, so the next call must fetch
  // a new token.
  clock_.Sleep(2000);
  auto renewed = p.AccessToken();
  ASSERT_TRUE(renewed.ok());
  EXPECT_NE(*renewed, *t);
  EXPECT_EQ(NewRequests().size(), 2u);
  // A refused token is renewed at once.
  p.Invalidate();
  // After Invalidate, the next call posts again even though the token has not reached its margin.
  ASSERT_TRUE(p.AccessToken().ok());
  EXPECT_EQ(NewRequests().size(), 3u);
  // The /ok reply brings no new refresh token, so the file is unchanged after three refreshes.
  EXPECT_EQ(ReadFile(tokenFile_), std::string(kRefresh) + "\n");  // not rotated
}

TEST_F(TokenProviderTest, ClientCredentialsGrantSendsItsFields) {
  auto s = Settings("/ok", TGrant::ClientCredentials);
  s.scope = "https://outlook.office365.com/.default";
  // The call still succeeds with a token file that does not exist, which shows this grant never
  // reads it.
  s.tokenFile = dir_ / "none";  // not needed, not read
  TTokenProvider p(s, clock_);
  auto t = p.AccessToken();
  ASSERT_TRUE(t.ok()) << t.error().message;
  auto reqs = NewRequests();
  ASSERT_EQ(reqs.size(), 1u);
  // Unlike the refresh grant, this form has no refresh_token field.
  EXPECT_EQ(reqs[0]["form"], (nlohmann::json{{"grant_type", "client_credentials"},
                                             {"client_id", "client-1"},
                                             {"client_secret", kClientSecret},
                                             {"scope", "https://outlook.office365.com/.default"}}));
}

TEST_F(TokenProviderTest, RotatedRefreshTokenReplacesTheFileAtOnce) {
  TTokenProvider p(Settings("/rotate"), clock_);
  ASSERT_TRUE(p.AccessToken().ok());
  const std::string file = ReadFile(tokenFile_);
  // The file is rewritten by the first call itself, before any further refresh.
  EXPECT_EQ(file.rfind("rt-rotated-", 0), 0u) << file;
  struct stat st {};
  ASSERT_EQ(stat(tokenFile_.c_str(), &st), 0);
  // The rewritten file keeps mode 0600: read and write for the owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The next refresh sends the new one.
  p.Invalidate();
  ASSERT_TRUE(p.AccessToken().ok());
  auto reqs = NewRequests();
  ASSERT_EQ(reqs.size(), 2u);
  // The second form sends the rotated token exactly as stored; the file holds it plus a trailing
  // newline.
  EXPECT_EQ(reqs[1]["form"]["refresh_token"].get<std::string>() + "\n", file);
}

// A path starting with "@" is not sent to the endpoint; instead the test rewrites the URL or CA
// file for that case.
struct FaultCase {
  const char* name;
  std::string path;  // on the endpoint; "@down" a closed port, "@other-ca" an untrusted CA
  ErrorKind kind;
  std::string inMessage;
};
void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.name;
}

// Inherits the fixture, so each fault case gets the shared endpoint, a fresh token file and the
// request baseline.
class EndpointFault : public TokenProviderTest, public ::testing::WithParamInterface<FaultCase> {};

// A port nothing listens on: bound, then closed.
int ClosedPort() {
  // Binding to port 0 makes the kernel pick a free loopback port; getsockname reads which port,
  // and close releases it.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

TEST_P(EndpointFault, IsAClearErrorWithoutSecrets) {
  const FaultCase& k = GetParam();
  auto s = Settings(k.path);
  // Built for every case, but only "@other-ca" uses its CA file, which did not issue the
  // endpoint's certificate.
  test::TestPki other;
  // Keeps https and /ok but aims at a loopback port with nothing listening.
  if (k.path == "@down") s.tokenUrl = "https://127.0.0.1:" + std::to_string(ClosedPort()) + "/ok";
  if (k.path == "@other-ca") {
    s.tokenUrl = endpoint_->Url("/ok");
    s.https.caFile = other.CaFile();
  }
  if (k.path == "@plain-http") s.tokenUrl = "http://127.0.0.1:1/ok";
  // 300 ms instead of 10 s, so /slow ends as kTimeout quickly.
  if (k.path == "/slow") s.https.timeoutMs = 300;
  TTokenProvider p(s, clock_);
  auto t = p.AccessToken();
  ASSERT_FALSE(t.ok());
  EXPECT_EQ(t.error().kind, k.kind) << t.error().message;
  EXPECT_NE(t.error().message.find(k.inMessage), std::string::npos) << t.error().message;
  // No error text may hold the refresh token or the client secret.
  EXPECT_EQ(t.error().message.find("SECRET"), std::string::npos) << t.error().message;
  // A failed call leaves the token file untouched, even for a revoked grant.
  EXPECT_EQ(ReadFile(tokenFile_), std::string(kRefresh) + "\n");
}

// Test names are built from the case index; PrintTo supplies the readable name in output.
INSTANTIATE_TEST_SUITE_P(
    Cases, EndpointFault,
    ::testing::Values(
        FaultCase{"down", "@down", ErrorKind::kIo, "falha ao falar com"},
        FaultCase{"slow, bounded by the time-out", "/slow", ErrorKind::kTimeout,
                  "falha ao falar com"},
        FaultCase{"certificate that does not verify", "@other-ca", ErrorKind::kIo,
                  "falha ao falar com"},
        FaultCase{"plain HTTP refused", "@plain-http", ErrorKind::kIo, "falha ao falar com"},
        FaultCase{"HTML", "/html", ErrorKind::kProtocol, "não é JSON"},
        FaultCase{"truncated JSON", "/truncated", ErrorKind::kProtocol, "não é JSON"},
        FaultCase{"no access_token", "/no-access-token", ErrorKind::kProtocol, "access_token"},
        FaultCase{"expires_in missing", "/no-expires", ErrorKind::kProtocol, "expires_in"},
        FaultCase{"expires_in negative", "/negative-expires", ErrorKind::kProtocol, "expires_in"},
        FaultCase{"expires_in huge", "/huge-expires", ErrorKind::kProtocol, "expires_in"},
        FaultCase{"token with a line break", "/bad-token", ErrorKind::kProtocol, "access_token"},
        FaultCase{"not a bearer token", "/mac-token", ErrorKind::kProtocol, "Bearer"},
        FaultCase{"refresh token revoked", "/invalid-grant", ErrorKind::kAccess, kSignInAgainText},
        FaultCase{"client refused", "/invalid-client", ErrorKind::kAccess, "invalid_client"},
        FaultCase{"server error", "/server-error", ErrorKind::kProtocol, "HTTP 503"},
        // Followed, it would post the form again to /ok and succeed.
        FaultCase{"redirect not followed", "/redirect", ErrorKind::kProtocol, "HTTP 307"},
        FaultCase{"oversized reply", "/big", ErrorKind::kProtocol, "tamanho"}),
    [](const auto& info) { return std::to_string(info.index); });

TEST_F(TokenProviderTest, TokenFileFaultsStopBeforeTheEndpoint) {
  // A token file others can read must fail before any request; the message tells the user to run
  // chmod 600.
  chmod(tokenFile_.c_str(), 0644);
  TTokenProvider p(Settings("/ok"), clock_);
  auto t = p.AccessToken();
  ASSERT_FALSE(t.ok());
  EXPECT_NE(t.error().message.find("chmod 600"), std::string::npos);
  EXPECT_TRUE(NewRequests().empty());
}

}  // namespace
}  // namespace kurno::oauth2
