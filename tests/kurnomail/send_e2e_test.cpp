// The built program in its unattended mode, run as the host's scheduled jobs
// run it: no display, "--send" anywhere on the line, the log on standard
// output and the exit code telling whether every message went.
#include <gtest/gtest.h>

#include <filesystem>

#include "mail_server.h"
#include "support/process.h"

namespace kurno::kurnomail {
namespace {

using kurno::testing::BinDir;
using kurno::testing::ReadFile;
using kurno::testing::Run;
using kurno::testing::TempDir;
using kurno::testing::WriteFile;

// Runs the built binary as a child process against one mail server shared by the suite. SetUp
// clears the server's messages so each test counts only its own.
class SendE2eTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new testing::TMailServer;
    // A start failure is kept rather than asserted here, and each SetUp then fails with it.
    if (!server_->Start(startError_)) startError_ = "server: " + startError_;
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(startError_.empty()) << startError_;
    server_->Clear();
    std::filesystem::create_directories(x_.path() / "Sistemas" / "Cadastro");
  }
  void WriteIni(const std::string& mode, const std::string& extra = "") {
    // The configuration is named after the mode. It sends through the server's open listener with
    // no user and a subject numbered from 0.
    WriteFile(x_.path() / "Sistemas" / "Cadastro" / (mode + ".ini"),
              "[Email]\nFrom=loja@example.com\nHost=127.0.0.1\nUser=\nPort=" +
                  std::to_string(server_->Port("open")) + "\nSubject=Boleto - 0\n" + extra);
  }
  // Prepends the program path, maps drive X to the temporary folder through KURNO_DRIVE_X, blanks
  // every display variable and sets KURNO_CODEPAGE. Returns the exit code and both streams.
  kurno::testing::RunResult Kurnomail(std::vector<std::string> args) {
    args.insert(args.begin(), BinDir() + "/kurnomail");
    // No display of any kind: the run must not need one.
    return kurno::testing::Run(
        args, {"KURNO_DRIVE_X=" + x_.path().string(),
               "DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "KURNO_CODEPAGE=1252"});
  }

  TempDir x_;
  static inline testing::TMailServer* server_ = nullptr;
  static inline std::string startError_;
};

TEST_F(SendE2eTest, ABatchThatAllGoesEndsWithZero) {
  WriteIni("MAILCOB");
  WriteFile(x_.path() / "lote.txt", "001 Ana|ana@example.com|\r\n002 Bia|bia@example.com|\r\n");
  // Once --send is taken out, the remaining arguments follow the order drive, configuration,
  // recipient, batch list, wherever --send stood.
  const auto r =
      Kurnomail({"X", R"(X:\Sistemas\Cadastro\MAILCOB)", "--send", "", R"(X:\lote.txt)"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The log goes to standard output line by line, with each sent entry followed by a blank line
  // and nothing on standard error.
  EXPECT_EQ(r.out,
            "***** Iniciando envio de e-mails por Lote *****\n"
            "001 Ana - ana@example.com\n\n"
            "002 Bia - bia@example.com\n\n"
            "----------------------------\n"
            "***** Fim do envio ***** \n\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(server_->Messages().size(), 2u);
}

TEST_F(SendE2eTest, ABatchWithAnErrorEndsWithOne) {
  WriteIni("MAILCOB");
  WriteFile(x_.path() / "lote.txt", "001 Ana|ana@example.com|\n002 Sem|***Indefinido***|\n");
  const auto r =
      Kurnomail({"--send", "X", R"(X:\Sistemas\Cadastro\MAILCOB)", "", R"(X:\lote.txt)"});
  // One bad address makes the whole run end with 1 even though the other message went.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("Endereço de e-mail inválido !\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("E-mails com erro: 1\nVerificar os erros na lista acima\n"),
            std::string::npos);
  EXPECT_EQ(server_->Messages().size(), 1u);
}

TEST_F(SendE2eTest, ASingleDocumentSendDeletesThePdfOnlyWhenItWent) {
  WriteIni("MAILPED");
  WriteFile(x_.path() / "pedido.pdf", "%PDF-1.4\n");
  // A single send names the document without its extension. The program attaches pedido.pdf and
  // deletes it after a successful send.
  auto r = Kurnomail(
      {"X", R"(X:\Sistemas\Cadastro\MAILPED)", "ana@example.com", R"(X:\pedido)", "--send"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "\n***** Fim do envio ***** \n");
  EXPECT_FALSE(std::filesystem::exists(x_.path() / "pedido.pdf"));
  ASSERT_EQ(server_->Messages().size(), 1u);
  EXPECT_NE(server_->Messages()[0].eml.find("pedido.pdf"), std::string::npos);

  // A send that fails keeps the document for the next try.
  WriteFile(x_.path() / "Sistemas" / "Cadastro" / "MAILPED.ini",
            "[Email]\nFrom=loja@example.com\nHost=127.0.0.1\nUser=\nPort=1\n");
  // The configuration is rewritten with Port=1, where the send fails. The document is written
  // again because the first run deleted it.
  WriteFile(x_.path() / "pedido.pdf", "%PDF-1.4\n");
  r = Kurnomail(
      {"--send", "X", R"(X:\Sistemas\Cadastro\MAILPED)", "ana@example.com", R"(X:\pedido)"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("*** Erro ao Enviar o e-mail: SMTP Error: Unable to Login."),
            std::string::npos)
      << r.out;
  // The failure is reported on standard error too.
  EXPECT_FALSE(r.err.empty());
  EXPECT_TRUE(std::filesystem::exists(x_.path() / "pedido.pdf"));
}

TEST_F(SendE2eTest, StartUpFailuresSendNothing) {
  WriteIni("MAILCOB", "BodyFile=X:\\nao-ha.txt\n");
  WriteFile(x_.path() / "lote.txt", "001 Ana|ana@example.com|\n");
  // The body file is missing.
  auto r = Kurnomail({"--send", "X", R"(X:\Sistemas\Cadastro\MAILCOB)", "", R"(X:\lote.txt)"});
  EXPECT_EQ(r.exitCode, 1);
  // A start-up error goes to standard error and names what is missing: the body file here, and the
  // unmapped drive Q below, since only KURNO_DRIVE_X is set.
  EXPECT_NE(r.err.find("nao-ha.txt"), std::string::npos) << r.err;
  // The working drive does not exist.
  r = Kurnomail({"--send", "Q", R"(X:\Sistemas\Cadastro\MAILCOB)", "", R"(X:\lote.txt)"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Q:\\"), std::string::npos) << r.err;
  EXPECT_TRUE(server_->Messages().empty());
}

TEST_F(SendE2eTest, ThePasswordStaysOutOfBothOutputs) {
  // The auth listener refuses this login, so the run fails, and neither stream may contain the
  // configured password.
  WriteFile(x_.path() / "Sistemas" / "Cadastro" / "MAILPED.ini",
            "[Email]\nHost=127.0.0.1\nUser=loja\nPass=nao-conta-pra-ninguem\nPort=" +
                std::to_string(server_->Port("auth")) + "\n");
  const auto r =
      Kurnomail({"--send", "X", R"(X:\Sistemas\Cadastro\MAILPED)", "ana@example.com", ""});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("Unable to Login"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("nao-conta-pra-ninguem"), std::string::npos);
  EXPECT_EQ(r.err.find("nao-conta-pra-ninguem"), std::string::npos);
}

TEST_F(SendE2eTest, HelpPrintsTheUsage) {
  const auto r = Kurnomail({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  // rfind with position 0 can only match at the start, so the usage line must open the output.
  EXPECT_EQ(r.out.rfind("Uso: kurnomail [--send]", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("KURNO_DRIVE_D"), std::string::npos);
}

}  // namespace
}  // namespace kurno::kurnomail
