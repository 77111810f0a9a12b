// The built program sending with "Auth=oauth2" as the host's scheduled jobs
// run it: the refresh token in the file beside the configuration, the fake
// HTTPS token endpoint of tests/oauth2, the real SMTP server checking the
// access token. A revoked refresh token ends with exit code 1 and the text
// that tells the user to sign in again; no secret reaches either output.
#include <gtest/gtest.h>

#include <filesystem>

#include "mail/oauth2/token_file.h"
#include "mail/oauth2/token_reply.h"
#include "net/support/smtp_server_process.h"
#include "oauth2/token_endpoint.h"
#include "support/process.h"

namespace kurno::kurnomail {
namespace {

using kurno::testing::BinDir;
using kurno::testing::TempDir;
using kurno::testing::WriteFile;

const char* kUser = "loja@example.test";
const char* kRefresh = "SECRET-refresh-1";
const char* kClientSecret = "SECRET-client";

class OAuth2E2eTest : public ::testing::Test {
 protected:
  // A fresh endpoint per test: it numbers its tokens at-1, at-2, ...
  void SetUp() override {
    ASSERT_TRUE(endpoint_.ok()) << endpoint_.error();
    std::string error;
    ASSERT_TRUE(server_.Start({{"x", false, false, {"XOAUTH2"}, false, 0, "", false}},
                              {{kUser, "at-1"}}, error, true))
        << error;
    std::filesystem::create_directories(x_.path() / "Sistemas" / "Cadastro");
    // Relative: beside the configuration file.
    ASSERT_TRUE(
        oauth2::WriteTokenFile(x_.path() / "Sistemas" / "Cadastro" / "kurnomail.token", kRefresh)
            .ok());
    WriteFile(x_.path() / "lote.txt", "001 Ana|ana@example.com|\r\n002 Bia|bia@example.com|\r\n");
  }
  void WriteIni(const std::string& tokenPath, const std::string& extra = "") {
    WriteFile(
        x_.path() / "Sistemas" / "Cadastro" / "MAILCOB.ini",
        "[Email]\nFrom=loja@example.test\nHost=127.0.0.1\nUser=" + std::string(kUser) +
            "\nPort=" + std::to_string(server_.Port("x")) +
            "\nSubject=Boleto - 0\nCertCAFile=" + endpoint_.CaFile() +
            "\nAuth=oauth2\nOAuth2Provider=custom\nOAuth2TokenUrl=" + endpoint_.Url(tokenPath) +
            "\nOAuth2ClientId=client-1\nOAuth2ClientSecret=" + kClientSecret +
            "\nOAuth2TokenFile=kurnomail.token\n" + extra);
  }
  kurno::testing::RunResult Kurnomail(std::vector<std::string> args) {
    args.insert(args.begin(), BinDir() + "/kurnomail");
    return kurno::testing::Run(
        args, {"KURNO_DRIVE_X=" + x_.path().string(),
               "DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "KURNO_CODEPAGE=1252"});
  }
  kurno::testing::RunResult SendBatch() {
    return Kurnomail({"--send", "X", R"(X:\Sistemas\Cadastro\MAILCOB)", "", R"(X:\lote.txt)"});
  }
  static void ExpectNoSecret(const kurno::testing::RunResult& r) {
    for (const char* secret : {"SECRET", "at-1", "at-2"}) {
      EXPECT_EQ(r.out.find(secret), std::string::npos) << secret << " in " << r.out;
      EXPECT_EQ(r.err.find(secret), std::string::npos) << secret << " in " << r.err;
    }
  }

  test::TokenEndpoint endpoint_;
  test::SmtpServerProcess server_;
  TempDir x_;
};

TEST_F(OAuth2E2eTest, ABatchGoesWithOneAccessToken) {
  WriteIni("/ok");
  const auto r = SendBatch();
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(server_.Messages().size(), 2u);
  // The token fetched for the first message signed the second in too.
  EXPECT_EQ(endpoint_.Requests().size(), 1u);
  ExpectNoSecret(r);
}

TEST_F(OAuth2E2eTest, ARevokedRefreshTokenEndsWithOneAndSaysToSignInAgain) {
  WriteIni("/invalid-grant");
  const auto r = SendBatch();
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(
      r.out.find(std::string("*** Erro ao Enviar o e-mail: SMTP Error: Unable to Login.\r\n") +
                 oauth2::kSignInAgainText),
      std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("E-mails com erro: 2"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("--oauth2-login"), std::string::npos) << r.err;
  EXPECT_TRUE(server_.Messages().empty());
  ExpectNoSecret(r);
}

TEST_F(OAuth2E2eTest, ASettingThatCannotTakeEffectFailsLoudly) {
  // A misspelt grant must not fall back to the password.
  WriteIni("/ok", "OAuth2Grant=refresh\n");
  const auto r = SendBatch();
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("*** Erro ao Enviar o e-mail: OAuth2: OAuth2Grant"), std::string::npos)
      << r.out;
  EXPECT_TRUE(server_.Messages().empty());
  EXPECT_TRUE(endpoint_.Requests().empty());
  ExpectNoSecret(r);
}

TEST_F(OAuth2E2eTest, TheFirstSignInStopsBeforeWaitingWhenTheDeviceReplyIsBad) {
  // The device endpoint names a verification address over plain HTTP: the
  // program refuses it before showing anything or polling.
  WriteIni("/poll-ok", "OAuth2DeviceUrl=" + endpoint_.Url("/device-http") + "\n");
  const auto r = Kurnomail({"X", R"(X:\Sistemas\Cadastro\MAILCOB)", "--oauth2-login"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("HTTPS"), std::string::npos) << r.err;
  EXPECT_EQ(endpoint_.Requests().size(), 1u);
  ExpectNoSecret(r);
}

}  // namespace
}  // namespace kurno::kurnomail
