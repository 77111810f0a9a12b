// The form POST through WinHTTP against the fake token endpoint, which
// CTest runs on the Linux side (endpoint_fixture.sh): the form arrives
// encoded as sent, replies come back with their status, and every fault is
// a clear error. A certificate that does not check out gets nothing: the
// form, with the secrets in it, is never written to it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <vector>

#include "mail/oauth2/https_post.h"
#include "oauth2/endpoint_fixture.h"
#include "support/process.h"

namespace kurno::oauth2 {
namespace {

using kurno::testing::TempDir;
using kurno::testing::WriteFile;

using test::EndpointFile;
using test::EndpointRequests;
using test::EndpointUrl;

// An empty caFile is how the "@none" case leaves trust to the Windows store.
THttpsOptions Trusting(const std::string& caFile, int timeoutMs = 10000) {
  return THttpsOptions{caFile, timeoutMs};
}

// The refresh token holds a blank and / + = & % é ~, which form encoding must escape. Its "SECRET"
// prefix lets leaks be searched for.
const TFormFields kForm = {{"grant_type", "refresh_token"},
                           {"refresh_token", "SECRET rt/+=&%é~"},
                           {"scope", "https://mail.example.test/ offline_access"}};

TEST(WinHttpPost, SendsTheFormEncodedAndReadsTheReply) {
  // The endpoint runs as a separate CTest fixture. Without it, every request here would fail for
  // an unrelated reason.
  ASSERT_TRUE(test::EndpointRunning()) << "the endpoint fixture did not run";
  // The endpoint's log is shared by all tests, so this test counts from its own baseline.
  const size_t before = EndpointRequests().size();
  auto reply = PostForm(EndpointUrl("/ok"), kForm, Trusting(EndpointFile("ca.pem")));
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(nlohmann::json::parse(reply->body)["access_token"].get<std::string>().rfind("at-", 0),
            0u);
  auto all = EndpointRequests();
  ASSERT_EQ(all.size(), before + 1);
  const auto logged = nlohmann::json::parse(all.back());
  EXPECT_EQ(logged["path"], "/ok");
  // The logged form matches the raw values, so the endpoint decoded exactly what PostForm encoded.
  EXPECT_EQ(logged["form"], (nlohmann::json{{"grant_type", "refresh_token"},
                                            {"refresh_token", "SECRET rt/+=&%é~"},
                                            {"scope", "https://mail.example.test/ offline_access"}}));
}

TEST(WinHttpPost, AnAddressIsMatchedAgainstTheCertificatesAddresses) {
  std::string url = EndpointUrl("/ok");
  // Swaps the 9-character host "localhost" for 127.0.0.1. This succeeds only if an address is
  // checked against the certificate's addresses.
  url.replace(url.find("localhost"), 9, "127.0.0.1");
  auto reply = PostForm(url, kForm, Trusting(EndpointFile("ca.pem")));
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  EXPECT_EQ(reply->status, 200);
}

TEST(WinHttpPost, ARedirectIsNotFollowed) {
  const size_t before = EndpointRequests().size();
  auto reply = PostForm(EndpointUrl("/redirect"), kForm, Trusting(EndpointFile("ca.pem")));
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  // The 307 is handed back as is. The one new logged request, to /redirect, shows nothing was
  // posted elsewhere.
  EXPECT_EQ(reply->status, 307);
  const auto all = EndpointRequests();
  ASSERT_EQ(all.size(), before + 1);
  EXPECT_EQ(nlohmann::json::parse(all.back())["path"], "/redirect");
}

TEST(WinHttpPost, AnErrorReplyComesBackWithItsStatus) {
  // A 401 is still a successful PostForm; the status and body are left for the reply parser.
  auto reply = PostForm(EndpointUrl("/invalid-client"), kForm, Trusting(EndpointFile("ca.pem")));
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  EXPECT_EQ(reply->status, 401);
  EXPECT_EQ(nlohmann::json::parse(reply->body)["error"], "invalid_client");
}

struct FaultCase {
  const char* name;
  // A value starting with "/" becomes an endpoint URL; anything else is used as given.
  std::string url;     // a path on the endpoint, or a whole URL
  std::string caFile;  // in the fixture's folder; "@none" the Windows store, "@empty" a file
                       // without certificates
  int timeoutMs;
  ErrorKind kind;
  std::string inMessage;
  // False where the check must fail before any of the form goes out.
  bool reachesTheEndpoint;  // whether the form may be written at all
};
void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.name;
}

class WinHttpFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(WinHttpFault, IsAClearErrorAndSendsNoSecretWhereItMustNot) {
  const FaultCase& k = GetParam();
  TempDir dir;
  std::string ca = EndpointFile(k.caFile);
  // No CA file at all, so only the Windows store decides, and it does not know the test CA.
  if (k.caFile == "@none") ca.clear();
  if (k.caFile == "@empty") {
    ca = dir / "empty.pem";
    // The file exists but holds no certificate, so the "nenhum certificado" error is hit rather
    // than the missing-file one.
    WriteFile(ca, "no certificate here\n");
  }
  const std::string url = k.url.rfind("/", 0) == 0 ? EndpointUrl(k.url) : k.url;
  const size_t before = EndpointRequests().size();
  auto reply = PostForm(url, kForm, Trusting(ca, k.timeoutMs));
  // On an unexpected success, the failure shows the status that came back.
  ASSERT_FALSE(reply.ok()) << "HTTP " << reply->status;
  EXPECT_EQ(reply.error().kind, k.kind) << reply.error().message;
  EXPECT_NE(reply.error().message.find(k.inMessage), std::string::npos) << reply.error().message;
  EXPECT_EQ(reply.error().message.find("SECRET"), std::string::npos) << reply.error().message;
  // The message must name the URL so the user can tell which endpoint failed.
  EXPECT_NE(reply.error().message.find(url), std::string::npos) << reply.error().message;
  // For the pre-send cases, any logged request holding "SECRET" would mean the form went out
  // before the check that should have stopped it.
  if (!k.reachesTheEndpoint) {
    const auto all = EndpointRequests();
    for (size_t i = before; i < all.size(); ++i) {
      EXPECT_EQ(all[i].find("SECRET"), std::string::npos) << all[i];
    }
  }
}

// Only /slow and /big reach the endpoint, because they fail after sending. The other six fail on
// the certificate, CA file, scheme or connection.
INSTANTIATE_TEST_SUITE_P(
    Cases, WinHttpFault,
    ::testing::Values(
        FaultCase{"certificate from another CA than the CA file's", "/ok", "other-ca.pem", 10000,
                  ErrorKind::kIo, "CertCAFile", false},
        FaultCase{"test CA unknown to the Windows store", "/ok", "@none", 10000, ErrorKind::kIo,
                  "falha ao falar com", false},
        FaultCase{"CA file missing", "/ok", "no-such.pem", 10000, ErrorKind::kIo,
                  "arquivo de certificados", false},
        FaultCase{"CA file without certificates", "/ok", "@empty", 10000, ErrorKind::kIo,
                  "nenhum certificado", false},
        FaultCase{"plain HTTP, loopback too", "http://127.0.0.1:1/ok", "ca.pem", 10000,
                  ErrorKind::kIo, "só HTTPS", false},
        FaultCase{"nothing listening", "https://127.0.0.1:1/ok", "ca.pem", 10000, ErrorKind::kIo,
                  "falha ao falar com", false},
        FaultCase{"slow, bounded by the time-out", "/slow", "ca.pem", 300, ErrorKind::kTimeout,
                  "falha ao falar com", true},
        FaultCase{"oversized reply", "/big", "ca.pem", 10000, ErrorKind::kProtocol, "tamanho",
                  true}),
    [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace kurno::oauth2
