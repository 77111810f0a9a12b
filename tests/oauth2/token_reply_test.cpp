// Reading token endpoint replies: the good ones, and every fault refused
// with a clear text that repeats no token.
#include "mail/oauth2/token_reply.h"

#include <gtest/gtest.h>

#include <ostream>

namespace kurno::oauth2 {
namespace {

// inError and kind are checked only for rows where ok is false.
struct ReplyCase {
  const char* name;
  long status;
  std::string body;
  // Only a refresh grant turns invalid_grant into the sign-in-again text. The two invalid_grant
  // rows differ only in this flag and give different messages.
  bool refreshGrant;
  bool ok;
  std::string inError;  // a text the error holds
  ErrorKind kind;
};
void PrintTo(const ReplyCase& c, std::ostream* os) {
  *os << c.name;
}

// Each ReplyCase row becomes one test, named by its index.
class TokenReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(TokenReply, ParsedOrRefused) {
  const ReplyCase& k = GetParam();
  // ParseTokenReply judges status and body together. For example, a 503 with an empty object is
  // refused with "HTTP 503".
  auto r = ParseTokenReply(k.status, k.body, k.refreshGrant);
  ASSERT_EQ(r.ok(), k.ok) << (r.ok() ? "" : r.error().message);
  // Good replies need nothing more here; TokenReplyFields checks their fields.
  if (k.ok) return;
  EXPECT_NE(r.error().message.find(k.inError), std::string::npos) << r.error().message;
  EXPECT_EQ(r.error().kind, k.kind);
  // Rows whose body holds "SECRET" show that the error text never repeats the token.
  EXPECT_EQ(r.error().message.find("SECRET"), std::string::npos);
}

// expires_in is accepted as 3599, or as the string "3599" below, but refused at 0, -1, 31536000,
// 1e300 and "soon". The hostile description shows carriage return, line feed and escape characters
// dropped, leaving "xy[31m".
INSTANTIATE_TEST_SUITE_P(
    Cases, TokenReply,
    ::testing::Values(
        ReplyCase{"HTML", 200, "<html>down</html>", true, false, "não é JSON (HTTP 200)",
                  ErrorKind::kProtocol},
        ReplyCase{"truncated", 200, R"({"access_token":"SECRET","exp)", true, false, "não é JSON",
                  ErrorKind::kProtocol},
        ReplyCase{"array", 200, R"(["SECRET"])", true, false, "não é JSON", ErrorKind::kProtocol},
        ReplyCase{"no access_token", 200, R"({"token_type":"Bearer","expires_in":3600})", true,
                  false, "access_token", ErrorKind::kProtocol},
        ReplyCase{"access_token not a string", 200, R"({"access_token":5,"expires_in":3600})", true,
                  false, "access_token", ErrorKind::kProtocol},
        ReplyCase{"access_token with a line break", 200,
                  "{\"access_token\":\"SECRET\\r\\nX: y\",\"expires_in\":3600}", true, false,
                  "access_token", ErrorKind::kProtocol},
        ReplyCase{"expires_in missing", 200, R"({"access_token":"SECRET","token_type":"Bearer"})",
                  true, false, "não traz expires_in", ErrorKind::kProtocol},
        ReplyCase{"expires_in negative", 200, R"({"access_token":"SECRET","expires_in":-1})", true,
                  false, "expires_in absurdo", ErrorKind::kProtocol},
        ReplyCase{"expires_in zero", 200, R"({"access_token":"SECRET","expires_in":0})", true,
                  false, "expires_in absurdo", ErrorKind::kProtocol},
        ReplyCase{"expires_in a year", 200, R"({"access_token":"SECRET","expires_in":31536000})",
                  true, false, "expires_in absurdo", ErrorKind::kProtocol},
        ReplyCase{"expires_in beyond 64 bits", 200,
                  R"({"access_token":"SECRET","expires_in":1e300})", true, false,
                  "expires_in absurdo", ErrorKind::kProtocol},
        ReplyCase{"expires_in text", 200, R"({"access_token":"SECRET","expires_in":"soon"})", true,
                  false, "expires_in absurdo", ErrorKind::kProtocol},
        ReplyCase{"not a bearer token", 200,
                  R"({"access_token":"SECRET","token_type":"mac","expires_in":3600})", true, false,
                  "Bearer", ErrorKind::kProtocol},
        ReplyCase{"refresh_token with a blank", 200,
                  R"({"access_token":"a","expires_in":3600,"refresh_token":"SECRET x"})", true,
                  false, "refresh_token", ErrorKind::kProtocol},
        ReplyCase{"invalid_grant on refresh: sign in again", 400,
                  R"({"error":"invalid_grant","error_description":"AADSTS70008"})", true, false,
                  "--oauth2-login", ErrorKind::kAccess},
        ReplyCase{"invalid_grant of an application", 400,
                  R"({"error":"invalid_grant","error_description":"bad scope"})", false, false,
                  "invalid_grant (bad scope)", ErrorKind::kAccess},
        ReplyCase{"invalid_client, hostile description", 401,
                  "{\"error\":\"invalid_client\",\"error_description\":\"x\\r\\ny\\u001b[31m\"}",
                  false, false, "invalid_client (xy[31m)", ErrorKind::kAccess},
        ReplyCase{"HTTP error without an error field", 503, "{}", true, false, "HTTP 503",
                  ErrorKind::kProtocol},
        ReplyCase{"good", 200,
                  R"({"access_token":"a.b-c","token_type":"bearer","expires_in":3599})", true, true,
                  "", ErrorKind::kProtocol}),
    [](const auto& info) { return std::to_string(info.index); });

// A string expires_in is converted to the number 3599, an unknown field "x" is ignored, and a
// refresh_token is returned for rotation.
TEST(TokenReplyFields, GoodReplyWithRotationAndStringExpiry) {
  auto r = ParseTokenReply(
      200, R"({"access_token":"at-1","expires_in":"3599","refresh_token":"rt-2","x":[1]})", true);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->accessToken, "at-1");
  EXPECT_EQ(r->expiresInSeconds, 3599);
  EXPECT_EQ(r->refreshToken, "rt-2");
}

}  // namespace
}  // namespace kurno::oauth2
