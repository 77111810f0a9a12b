// The XOAUTH2 and OAUTHBEARER messages, the bearer-token check and the
// decoding of a server's JSON error challenge.
#include "mail/smtp/oauthsasl.h"

#include <gtest/gtest.h>

#include <ostream>

#include "mail/mime/codecs.h"

namespace kurno::smtp::oauth {
namespace {

// Checks the plain message, before Base64: user field, ^A, auth field, then two ^A bytes to close
// it.
TEST(OAuthSasl, XOAuth2ResponseHasTheFieldsSeparatedByCtrlA) {
  EXPECT_EQ(XOAuth2Response("alice@example.test", "ya29.a0B-_~+/x=="),
            std::string("user=alice@example.test\x01"
                        "auth=Bearer ya29.a0B-_~+/x==\x01\x01"));
}

TEST(OAuthSasl, OAuthBearerResponseEscapesTheUserInTheGs2Header) {
  // RFC 7628 section 3.1 over RFC 5801's saslname: "," and "=" escaped.
  EXPECT_EQ(OAuthBearerResponse("a=b,c@example.test", "tok"),
            std::string("n,a=a=3Db=2Cc@example.test,\x01"
                        "auth=Bearer tok\x01\x01"));
  // An empty user still yields "a=" followed by the comma that closes the GS2 header.
  EXPECT_EQ(OAuthBearerResponse("", "tok"), std::string("n,a=,\x01"
                                                        "auth=Bearer tok\x01\x01"));
}

// A candidate token and whether IsBearerToken should accept it.
struct TokenCase {
  const char* name;
  std::string token;
  bool ok;
};
void PrintTo(const TokenCase& c, std::ostream* os) {
  *os << c.name;
}

class BearerToken : public ::testing::TestWithParam<TokenCase> {};

// Each case checks IsBearerToken's accept or refuse answer against ok.
TEST_P(BearerToken, OnlyRfc6750CharactersPass) {
  EXPECT_EQ(IsBearerToken(GetParam().token), GetParam().ok);
}

// "=" passes only as trailing padding after other characters; blanks, control bytes, NUL and
// non-ASCII bytes fail; 8192 characters pass and 8193 fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, BearerToken,
    ::testing::Values(TokenCase{"typical", "ya29.a0AfB_byC-x~y+z/w", true},
                      TokenCase{"padding at the end", "abc==", true}, TokenCase{"empty", "", false},
                      TokenCase{"padding only", "==", false},
                      TokenCase{"padding in the middle", "ab=c", false},
                      TokenCase{"blank", "ab c", false},
                      TokenCase{"ctrl-A splits the fields",
                                "ab\x01"
                                "auth=x",
                                false},
                      TokenCase{"line break", "ab\r\nQUIT", false},
                      TokenCase{"NUL", std::string("ab\0c", 4), false},
                      TokenCase{"8 KiB", std::string(8 * 1024, 'a'), true},
                      TokenCase{"over 8 KiB", std::string(8 * 1024 + 1, 'a'), false},
                      TokenCase{"high byte", "ab\xc3\xa9", false}),
    [](const auto& info) { return std::to_string(info.index); });

// An empty user passes; a ^A that could start a second field, a CR LF, and a 1025-character name
// are refused.
TEST(OAuthSasl, UserNameWithControlCharactersIsRefused) {
  EXPECT_TRUE(IsSaslUser("alice@example.test"));
  EXPECT_TRUE(IsSaslUser(""));
  EXPECT_FALSE(
      IsSaslUser("alice\x01"
                 "auth=Bearer x"));
  EXPECT_FALSE(IsSaslUser("alice\r\n"));
  EXPECT_FALSE(IsSaslUser(std::string(1025, 'a')));
}

// A challenge's text before encoding, and the exact text DescribeErrorChallenge should return for
// it.
struct ChallengeCase {
  const char* name;
  std::string decoded;  // what the server Base64-encodes
  std::string shown;
};
void PrintTo(const ChallengeCase& c, std::ostream* os) {
  *os << c.name;
}

class ErrorChallenge : public ::testing::TestWithParam<ChallengeCase> {};

TEST_P(ErrorChallenge, IsDecodedForTheUser) {
  // The text is encoded first, so DescribeErrorChallenge gets the Base64 as it arrives after "334
  // ".
  EXPECT_EQ(DescribeErrorChallenge(mime::Base64Encode(GetParam().decoded)), GetParam().shown);
}

// Of the known fields, status and scope print in a fixed order whatever the JSON order, unknown
// keys are dropped, and nested values give nothing; text that is not an error object is shown as
// its printable bytes; control characters are stripped inside values; 5000 characters are cut to
// 300.
INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorChallenge,
    ::testing::Values(
        ChallengeCase{"provider form",
                      R"({"status":"401","schemes":"bearer","scope":"https://mail.google.com/"})",
                      "status 401, schemes bearer, scope https://mail.google.com/"},
        ChallengeCase{"fields in another order, unknown ones dropped",
                      R"({"scope":"s","x":"y","status":"invalid_token"})",
                      "status invalid_token, scope s"},
        ChallengeCase{"numeric status", R"({"status":401})", "status 401"},
        ChallengeCase{"nested values are skipped", R"({"status":{"a":1},"scope":["x"]})", ""},
        ChallengeCase{"not JSON: its printable bytes", "Bad token\r\n\x01\x7f!", "Bad token!"},
        ChallengeCase{"a JSON array is no error object", R"(["status","401"])",
                      R"(["status","401"])"},
        ChallengeCase{"control characters inside a value",
                      "{\"status\":\"4\\u000d\\u000a01\\u001b[31m\"}", "status 401[31m"},
        ChallengeCase{"truncated JSON", R"({"status":"401","sch)", R"({"status":"401","sch)"},
        ChallengeCase{"empty", "", ""},
        ChallengeCase{"long text is cut", std::string(5000, 'x'), std::string(300, 'x')}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(OAuthSasl, ChallengeWithBlanksAroundTheBase64) {
  // Blanks around the Base64, as a server might send, do not stop the decoding.
  EXPECT_EQ(DescribeErrorChallenge("  " + mime::Base64Encode(R"({"status":"400"})") + " "),
            "status 400");
}

}  // namespace
}  // namespace kurno::smtp::oauth
