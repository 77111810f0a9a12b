// Where OAuth2TokenFile is found on Windows: beside the configuration file
// (whose folder may hold accents), with the system's separators, on a
// drive, or on a share.
#include <gtest/gtest.h>

#include <ostream>

#include "mail/app/oauth2_config.h"

namespace kurno::kurnomail {
namespace {

struct TokenPathCase {
  const char* name;
  const char* value;
  const char* expected;
};
void PrintTo(const TokenPathCase& c, std::ostream* os) {
  *os << c.name;
}

class TokenFilePathWin32 : public ::testing::TestWithParam<TokenPathCase> {};

TEST_P(TokenFilePathWin32, Resolves) {
  const TokenPathCase& c = GetParam();
  // Drive X is a folder of drive C here; other letters are the system's.
  const TDrives drives([](const std::string& name) -> std::optional<std::string> {
    if (name == "KURNO_DRIVE_X") return std::string(R"(C:\erp)");
    return std::nullopt;
  });
  const auto got = ResolveTokenFile(c.value, R"(C:\dados\configuração\MAILCOB.ini)", drives);
  ASSERT_TRUE(got) << got.error().message;
  EXPECT_EQ(*got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TokenFilePathWin32,
    ::testing::Values(
        TokenPathCase{"besideTheConfiguration", "kurnomail.token",
                      R"(C:\dados\configuração\kurnomail.token)"},
        TokenPathCase{"relativeWithEitherSeparator", "tokens/lojas\\centro.token",
                      R"(C:\dados\configuração\tokens\lojas\centro.token)"},
        TokenPathCase{"onAMappedDrive", R"(X:\Seguro\loja.token)", R"(C:\erp\Seguro\loja.token)"},
        TokenPathCase{"onTheSystemsDrive", R"(C:\Seguro\loja.token)", R"(C:\Seguro\loja.token)"},
        TokenPathCase{"onAShare", R"(\\servidor\tokens\loja.token)",
                      R"(\\servidor\tokens\loja.token)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kurno::kurnomail
