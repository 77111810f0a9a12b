// Sending with the KurnoMail controller and no window, against the real
// SMTP server: batches and their log, bad batch lines, settings that cannot
// take effect, a server that goes away, re-entry, and the password kept out
// of every text.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "mail/app/kurnomail.h"
#include "mail_server.h"
#include "recording_view.h"
#include "support/process.h"

namespace kurno::kurnomail {
namespace {

using kurno::testing::TempDir;
using kurno::testing::WriteFile;
using testing::EnvelopeRecipients;
using testing::TRecordingView;

// Drives the controller in the test process with a recording view. The server is shared by the
// suite and cleared before each test, and one test kills and restarts it.
class SendingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new testing::TMailServer;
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

  // Only drive X is mapped, to this test's temporary folder.
  TDrives Drives() const {
    const std::string x = x_.path().string();
    return TDrives([x](const std::string& n) -> std::optional<std::string> {
      if (n == "KURNO_DRIVE_X") return x;
      return std::nullopt;
    });
  }
  // The configuration of mode `mode` pointing at listener `listener`.
  void WriteIni(const std::string& mode, const std::string& listener,
                const std::string& extra = "") {
    // Lines end in CR LF, as a Windows-written file would. The subject's trailing 0 is the counter
    // a batch advances.
    WriteFile(
        x_.path() / "Sistemas" / "Cadastro" / (mode + ".ini"),
        "[Email]\r\nFrom=loja@example.com\r\nFromName=Loja Teste\r\nHost=127.0.0.1\r\nUser=\r\n"
        "Port=" +
            std::to_string(server_->Port(listener)) + "\r\nSubject=Boleto - 0\r\n" + extra);
  }
  // Batch mode: MAILCOB, with the list written to X:\lote.txt and no recipient.
  TStartupParams Batch(const std::string& list) {
    WriteFile(x_.path() / "lote.txt", list);
    return {"X", R"(X:\Sistemas\Cadastro\MAILCOB)", "", R"(X:\lote.txt)"};
  }
  // Single mode: MAILPED, with a recipient and no list.
  TStartupParams Single(const std::string& recipient) {
    return {"X", R"(X:\Sistemas\Cadastro\MAILPED)", recipient, ""};
  }
  // The envelope recipients of every message the server took, in order.
  static std::vector<std::string> Delivered() {
    std::vector<std::string> all;
    for (const auto& m : server_->Messages()) {
      for (auto& r : EnvelopeRecipients(m)) all.push_back(std::move(r));
    }
    return all;
  }

  TempDir x_;
  static inline testing::TMailServer* server_ = nullptr;
  static inline std::string startError_;
};

TEST_F(SendingTest, BatchLogsEveryLineAndCountsTheUndefinedRecipient) {
  WriteIni("MAILCOB", "open");
  WriteFile(x_.path() / "boleto.pdf", "%PDF-1.4 boleto\n");
  TRecordingView view;
  TKurnoMailController k(view,
                         Batch("001 Ana|ana@example.com|X:\\boleto.pdf\r\n"
                               "002 Bruno|***Indefinido***|X:\\boleto.pdf\r\n"
                               "003 Carla|carla@example.com|X:\\boleto.pdf\r\n"),
                         Drives());
  ASSERT_TRUE(k.FormShow());
  k.bEnviarLoteClick();
  // Each line sent is followed by an empty entry, while the undefined recipient gets the
  // invalid-address message in that place. The summary after the end marker counts that one error.
  const std::vector<std::string> expected = {
      "***** Iniciando envio de e-mails por Lote *****",
      "001 Ana - ana@example.com",
      "",
      "002 Bruno - ***Indefinido***",
      "Endereço de e-mail inválido !",
      "003 Carla - carla@example.com",
      "",
      "----------------------------",
      "***** Fim do envio ***** ",
      "",
      "E-mails com erro: 1",
      "Verificar os erros na lista acima",
  };
  EXPECT_EQ(view.log, expected);
  EXPECT_TRUE(view.boxes.empty());
  EXPECT_EQ(Delivered(), (std::vector<std::string>{"ana@example.com", "carla@example.com"}));
  // The counter advanced once per message sent; the field shows the last.
  EXPECT_EQ(view.Subject(), "Boleto - 2");
  // Two messages went and one line failed; the progress bar returns to 0 and the send button is
  // enabled again.
  EXPECT_EQ(k.SentCount(), 2);
  EXPECT_EQ(k.FailureCount(), 1);
  EXPECT_EQ(view.Progress(), 0);
  EXPECT_TRUE(view.SendEnabled());
}

TEST_F(SendingTest, BadLinesAreLoggedAndTheBatchGoesOn) {
  WriteIni("MAILCOB", "open");
  TRecordingView view;
  TKurnoMailController k(view,
                         Batch("\r\n"
                               "001 Ana|ana@example.com\r\n"
                               "   \r\n"
                               "\"002 Bruno|bruno@example.com|\r\n"
                               "003 Carla|carla@example.com|\r\n"
                               "\r\n"),
                         Drives());
  ASSERT_TRUE(k.FormShow());
  k.bEnviarLoteClick();
  const std::vector<std::string> expected = {
      "***** Iniciando envio de e-mails por Lote *****",
      "*** Linha inválida na lista de envio (2): são necessários 3 campos separados por \"|\"",
      "*** Linha inválida na lista de envio (4): são necessários 3 campos separados por \"|\"",
      "003 Carla - carla@example.com",
      "",
      "----------------------------",
      "***** Fim do envio ***** ",
      "",
      "E-mails com erro: 2",
      "Verificar os erros na lista acima",
  };
  EXPECT_EQ(view.log, expected);
  // Nobody the list did not name as a recipient of a whole line.
  EXPECT_EQ(Delivered(), std::vector<std::string>{"carla@example.com"});
}

TEST_F(SendingTest, TenThousandLinesWithoutAddressesSendNothing) {
  WriteIni("MAILCOB", "open");
  std::string list;
  for (int i = 0; i < 10000; ++i) list += std::to_string(i) + " Sem|***Indefinido***|\n";
  TRecordingView view;
  TKurnoMailController k(view, Batch(list), Drives());
  ASSERT_TRUE(k.FormShow());
  k.bEnviarLoteClick();
  // One header, two entries per line (name and invalid address) and five closing entries
  // (separator, end marker, empty line, error count and the closing advice), 20006 in all.
  ASSERT_EQ(view.log.size(), 1u + 2 * 10000 + 5);
  EXPECT_EQ(view.log[view.log.size() - 2], "E-mails com erro: 10000");
  EXPECT_EQ(k.SentCount(), 0);
  EXPECT_TRUE(server_->Messages().empty());
}

TEST_F(SendingTest, AMissingBatchListIsShownAndNothingIsLogged) {
  WriteIni("MAILCOB", "open");
  TRecordingView view;
  TKurnoMailController k(view, {"X", R"(X:\Sistemas\Cadastro\MAILCOB)", "", R"(X:\nao-ha.txt)"},
                         Drives());
  ASSERT_TRUE(k.FormShow());
  k.bEnviarLoteClick();
  // A list that cannot be read stops the press before the header is logged. The box names the
  // file, and it counts as one failure.
  EXPECT_TRUE(view.log.empty());
  ASSERT_EQ(view.boxes.size(), 1u);
  EXPECT_NE(view.boxes[0].find("nao-ha.txt"), std::string::npos) << view.boxes[0];
  EXPECT_EQ(k.FailureCount(), 1);
}

TEST_F(SendingTest, AddressesTheComponentRefusesAreCountedAndNeverSent) {
  WriteIni("MAILCOB", "open");
  TRecordingView view;
  TKurnoMailController k(view,
                         Batch("1|\"ana@example.com>, <intruso@example.net\"|\n"
                               "2|bia@example.com\x01|\n"
                               "3|carla@example.com|\n"),
                         Drives());
  ASSERT_TRUE(k.FormShow());
  k.bEnviarLoteClick();
  for (const auto& r : Delivered()) EXPECT_NE(r, "intruso@example.net");
  EXPECT_EQ(Delivered().back(), "carla@example.com");
  // At least one of the two refused addresses is counted as an error.
  EXPECT_GE(k.ErrorCount(), 1);
  EXPECT_EQ(view.log.back(), "Verificar os erros na lista acima");
}

struct SettingCase {
  const char* name;
  const char* ini;
  const char* error;
};
void PrintTo(const SettingCase& c, std::ostream* os) {
  *os << c.name;
}

class BadSettingTest : public SendingTest, public ::testing::WithParamInterface<SettingCase> {};

// FormShow still succeeds with each bad setting. The error surfaces on the press, word for word in
// one box and after the error prefix in the log.
TEST_P(BadSettingTest, FailsLoudlyAndSendsNothing) {
  WriteFile(x_.path() / "Sistemas" / "Cadastro" / "MAILPED.ini",
            std::string("[Email]\nHost=127.0.0.1\nSubject=Pedido\n") + GetParam().ini);
  TRecordingView view;
  TKurnoMailController k(view, Single("ana@example.com"), Drives());
  ASSERT_TRUE(k.FormShow());
  k.bEnviarLoteClick();
  ASSERT_EQ(view.boxes.size(), 1u);
  EXPECT_EQ(view.boxes[0], GetParam().error);
  EXPECT_EQ(view.log, (std::vector<std::string>{
                          "*** Erro ao Enviar o e-mail: " + std::string(GetParam().error), "",
                          "***** Fim do envio ***** "}));
  EXPECT_EQ(k.FailureCount(), 1);
  EXPECT_TRUE(server_->Messages().empty());
}

// Ports 0 and 65536 sit just outside the valid TCP range, and "smtp" is not a number. Each bad
// value is quoted back in the message.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSettingTest,
    ::testing::Values(
        SettingCase{"PortWord", "Port=smtp\n", "Porta SMTP inválida na configuração: \"smtp\""},
        SettingCase{"PortZero", "Port=0\n", "Porta SMTP inválida na configuração: \"0\""},
        SettingCase{"PortTooLarge", "Port=65536\n",
                    "Porta SMTP inválida na configuração: \"65536\""},
        SettingCase{"CharsetOutOfRange", "Port=25\nDefaultCharset=108\n",
                    "Conjunto de caracteres inválido na configuração (DefaultCharset): 108"},
        SettingCase{"CharsetNegative", "Port=25\nDefaultCharset=-1\n",
                    "Conjunto de caracteres inválido na configuração (DefaultCharset): -1"}));

TEST_F(SendingTest, TheServerGoingAwayFailsTheRestAndTheBatchEnds) {
  WriteIni("MAILCOB", "open");
  TRecordingView view;
  TKurnoMailController k(
      view, Batch("1|ana@example.com|\n2|bia@example.com|\n3|caio@example.com|\n"), Drives());
  ASSERT_TRUE(k.FormShow());
  // The server stops once the first message is through.
  view.onPump = [&] {
    // onPump runs at each event pump, so the kill happens at a pump once SentCount reads 1.
    if (k.SentCount() == 1) server_->Kill();
  };
  k.bEnviarLoteClick();
  EXPECT_EQ(k.SentCount(), 1);
  // Both later messages fail, each with its own box, and the batch still reaches its summary.
  EXPECT_EQ(k.ErrorCount(), 2);
  EXPECT_EQ(view.boxes.size(), 2u);
  EXPECT_EQ(view.log.back(), "Verificar os erros na lista acima");
  EXPECT_EQ(view.log[view.log.size() - 2], "E-mails com erro: 2");
  // Restart for the tests that follow.
  delete server_;
  // The killed server is shared by the suite, so a fresh one is started, with its error kept in
  // startError_ for the later SetUp checks.
  server_ = new testing::TMailServer;
  ASSERT_TRUE(server_->Start(startError_)) << startError_;
}

TEST_F(SendingTest, APressDuringASendDoesNothing) {
  WriteIni("MAILPED", "open");
  TRecordingView view;
  TKurnoMailController k(view, Single("ana@example.com"), Drives());
  ASSERT_TRUE(k.FormShow());
  int pressesWhileBusy = 0;
  // Each pump presses again while the send is in flight. The controller must be busy with the
  // button disabled, and every extra press is ignored.
  view.onPump = [&] {
    EXPECT_TRUE(k.Busy());
    EXPECT_FALSE(view.SendEnabled());
    ++pressesWhileBusy;
    k.bEnviarLoteClick();
  };
  k.bEnviarLoteClick();
  // More than three pumps show the re-entry was tried several times, yet only one message went and
  // the log holds just the single send's end.
  EXPECT_GT(pressesWhileBusy, 3);
  EXPECT_EQ(server_->Messages().size(), 1u);
  EXPECT_EQ(view.log, (std::vector<std::string>{"", "***** Fim do envio ***** "}));
  EXPECT_TRUE(view.SendEnabled());
}

TEST_F(SendingTest, EveryMessageOfAPressCarriesTheBody) {
  WriteIni("MAILCOB", "open", "BodyFile=X:\\corpo.txt\r\n");
  WriteFile(x_.path() / "corpo.txt", "Segue o boleto.\r\n");
  WriteFile(x_.path() / "b.pdf", "%PDF\n");
  TRecordingView view;
  TKurnoMailController k(view, Batch("1|ana@example.com|X:\\b.pdf\n2|bia@example.com|\n"),
                         Drives());
  ASSERT_TRUE(k.FormShow());
  k.bEnviarLoteClick();
  const auto messages = server_->Messages();
  ASSERT_EQ(messages.size(), 2u);
  // Each message, the one without an attachment too, must carry the body text with <br /> after
  // it.
  for (const auto& m : messages) {
    EXPECT_NE(m.eml.find("Segue o boleto.<br />"), std::string::npos) << m.eml;
  }
  // The field shows the text again after the send.
  EXPECT_EQ(view.Body(), "Segue o boleto.<br />\r\n");
}

TEST_F(SendingTest, AStopCancelsTheMessageInFlightAndEndsTheBatch) {
  WriteIni("MAILCOB", "open");
  TRecordingView view;
  TKurnoMailController k(
      view, Batch("1|ana@example.com|\n2|bia@example.com|\n3|caio@example.com|\n"), Drives());
  ASSERT_TRUE(k.FormShow());
  // The window is closed while the first message logs in.
  view.onPump = [&] {
    // The StopRequested check keeps the stop from being requested again at later pumps.
    if (view.Progress() == 3 && !k.StopRequested()) k.RequestStop();
  };
  k.bEnviarLoteClick();
  EXPECT_TRUE(k.StopRequested());
  // Nobody is there to read a box.
  EXPECT_TRUE(view.boxes.empty());
  EXPECT_EQ(k.SentCount(), 0);
  EXPECT_TRUE(server_->Messages().empty());
  ASSERT_EQ(view.log.size(), 9u);
  EXPECT_EQ(view.log[1], "1 - ana@example.com");
  EXPECT_EQ(view.log[2].rfind("*** Erro ao Enviar o e-mail: ", 0), 0u) << view.log[2];
  EXPECT_EQ(view.log[4], "----------------------------");
  EXPECT_EQ(view.log[7], "E-mails com erro: 1");
  // The stop leaves the controller idle, and clearing onPump lets the next press send all three
  // lines.
  EXPECT_FALSE(k.Busy());

  // The next press sends again.
  view.onPump = nullptr;
  k.bEnviarLoteClick();
  EXPECT_EQ(k.SentCount(), 3);
}

TEST_F(SendingTest, ThePasswordNeverAppearsInWhatIsShown) {
  WriteFile(x_.path() / "Sistemas" / "Cadastro" / "MAILPED.ini",
            "[Email]\nHost=127.0.0.1\nUser=loja\nPass=errada-mas-secreta\nPort=" +
                std::to_string(server_->Port("auth")) + "\n");
  TRecordingView view;
  // An address that echoes the password back in the component's error.
  TKurnoMailController k(view, Single("errada-mas-secreta<@example.com"), Drives());
  ASSERT_TRUE(k.FormShow());
  k.bEnviarLoteClick();
  // The second press, with a plain address, fails against the auth listener instead.
  view.SetRecipient("ana@example.com");
  k.bEnviarLoteClick();
  // One box per press, and neither a box nor any log line may contain the password.
  ASSERT_EQ(view.boxes.size(), 2u);
  for (const auto& b : view.boxes) EXPECT_EQ(b.find("errada-mas-secreta"), std::string::npos) << b;
  for (const auto& l : view.log) EXPECT_EQ(l.find("errada-mas-secreta"), std::string::npos) << l;
  EXPECT_TRUE(server_->Messages().empty());
}

}  // namespace
}  // namespace kurno::kurnomail
