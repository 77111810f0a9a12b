// The KurnoMail window under Qt's offscreen platform, driven by object name
// against the real SMTP server: the single send with a PDF and a picture
// (parsed back by Python's email package), batches, a refused message, a
// missing attachment, the subject counter, start-up and closing. Each test
// leaves a PNG of the window in the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include "mail/app/qt/frmprincipal.h"
#include "mail_server.h"
#include "mime/parseback.h"
#include "platform/ascii.h"
#include "support/process.h"

namespace kurno::kurnomail {
namespace {

using kurno::testing::ReadFile;
using kurno::testing::TempDir;
using kurno::testing::WriteFile;

// Qt strings are compared as UTF-8 std::string, so expected texts can be written as plain literals
// with accents.
std::string S(const QString& s) {
  return s.toUtf8().toStdString();
}

// Acknowledges every message box as it opens and keeps its text: the boxes
// are modal, and a test has nobody to press OK.
class BoxCloser : public QObject {
 public:
  // Every 10 ms the timer checks the active modal widget. A modal box runs its own event loop,
  // which keeps this timer firing while the test's click is still inside it.
  BoxCloser() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
      // qobject_cast gives null for a modal widget that is no QMessageBox, such as the file
      // dialog, which is left for its test to drive.
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      texts.push_back(S(box->text()));
      // accept() ends the box's loop, so the code that opened it goes on and the click can return.
      box->accept();
    });
    timer_.start();
  }
  std::vector<std::string> texts;

 private:
  QTimer timer_;
};

// The log is read back as lines split at '\n', so whole runs can be compared as one list.
std::vector<std::string> LogLines(TfrmPrincipal& w) {
  const QString text = w.findChild<QPlainTextEdit*>("mLog")->toPlainText();
  std::vector<std::string> lines;
  for (const auto& l : text.split(QLatin1Char('\n'))) lines.push_back(S(l));
  return lines;
}

// Screenshots go to a screenshots folder beside the test binary folder. It is created on each
// call, so a save never fails for want of it.
std::string Shots() {
  const std::string dir = std::string(KURNO_TEST_BIN_DIR) + "/../screenshots";
  std::filesystem::create_directories(dir);
  return dir;
}

class WindowTest : public ::testing::Test {
 protected:
  // One server serves the whole suite. A start failure is kept rather than thrown, so every test
  // then fails in SetUp with the reason.
  static void SetUpTestSuite() {
    server_ = new testing::TMailServer;
    if (!server_->Start(startError_)) startError_ = "server: " + startError_;
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  // Clear empties the server's received messages, so each test counts only its own. img and docs
  // are the folders C:\img and C:\docs map to.
  void SetUp() override {
    ASSERT_TRUE(startError_.empty()) << startError_;
    server_->Clear();
    std::filesystem::create_directories(x_.path() / "Sistemas" / "Cadastro");
    std::filesystem::create_directories(x_.path() / "img");
    std::filesystem::create_directories(x_.path() / "docs");
  }
  // Any window a test opened is grabbed after the test and named after it, even when the test
  // failed.
  void TearDown() override {
    if (window_) {
      window_->grab().save(QString::fromStdString(
          Shots() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
          ".png"));
    }
  }

  // X and C both map to the same temporary folder, so C:\docs\pedido.pdf and X:\docs\pedido.pdf
  // are one file.
  TDrives Drives() const {
    const std::string x = x_.path().string();
    return TDrives([x](const std::string& n) -> std::optional<std::string> {
      if (n == "KURNO_DRIVE_X" || n == "KURNO_DRIVE_C") return x;
      return std::nullopt;
    });
  }
  // listener picks one of the server's listeners by name, and its port goes into Port; "small" is
  // the one the refused-message test uses with kSmallLimit. extra is appended after the common
  // keys and must bring its own CR LF.
  void WriteIni(const std::string& mode, const std::string& listener, const std::string& extra) {
    WriteFile(
        x_.path() / "Sistemas" / "Cadastro" / (mode + ".ini"),
        "[Email]\r\nFrom=loja@example.com\r\nFromName=Empresa\r\nHost=127.0.0.1\r\nUser=\r\nPort=" +
            std::to_string(server_->Port(listener)) + "\r\n" + extra);
  }
  // A second Open replaces window_, which destroys the previous window.
  TfrmPrincipal& Open(std::vector<std::string> args) {
    window_ = std::make_unique<TfrmPrincipal>(ParseCommandLine(args).params, Drives());
    window_->show();
    return *window_;
  }
  // Looks a child up by object name. A missing child fails the test but returns null rather than
  // stopping it.
  template <typename T>
  T* Child(const char* name) {
    T* c = window_->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  void Click(const char* name) { QTest::mouseClick(Child<QPushButton>(name), Qt::LeftButton); }

  TempDir x_;
  std::unique_ptr<TfrmPrincipal> window_;
  static inline testing::TMailServer* server_ = nullptr;
  static inline std::string startError_;
};

// The form has a fixed size, with equal minimum and maximum, and the second send button is hidden
// in single mode. edtAnexos already holds the document parameter plus ".pdf", although no such
// file exists.
TEST_F(WindowTest, LooksAsDesigned) {
  WriteIni("MAILPED", "open", "Subject=Pedido - 0\r\n");
  auto& w = Open({"X", R"(X:\Sistemas\Cadastro\MAILPED)", "ana@example.com", R"(X:\docs\p1)"});
  EXPECT_EQ(w.objectName(), "frmPrincipal");
  EXPECT_EQ(w.size(), QSize(838, 470));
  EXPECT_EQ(w.minimumSize(), w.maximumSize());
  EXPECT_EQ(S(w.windowTitle()), "KurnoMail - Pedidos");
  for (const char* name : {"edtAddressEmail", "edSubject", "edtAnexos"}) Child<QLineEdit>(name);
  for (const char* name : {"mBody", "mLog"}) Child<QPlainTextEdit>(name);
  EXPECT_EQ(S(Child<QPushButton>("bEnviar")->text()), "Enviar Email");
  EXPECT_TRUE(Child<QPushButton>("bEnviar")->isVisible());
  EXPECT_FALSE(Child<QPushButton>("benviar1")->isVisible());
  EXPECT_EQ(S(Child<QPushButton>("Button1")->text()), "...");
  auto* bar = Child<QProgressBar>("ProgressBar1");
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 100);
  EXPECT_TRUE(bar->isTextVisible());
  Child<QFileDialog>("OpenDialog1");
  Child<QStatusBar>("StatusBar1");
  EXPECT_EQ(Child<QLabel>("StatusPanel0")->width(), 300);
  EXPECT_NE(S(Child<QLabel>("StatusPanel0")->text()).find(", Versão: "), std::string::npos);
  EXPECT_EQ(S(Child<QLabel>("StatusPanel1")->text()), "Diretorio de trabalho: X:\\");
  EXPECT_EQ(S(Child<QLineEdit>("edtAddressEmail")->text()), "ana@example.com");
  EXPECT_EQ(S(Child<QLineEdit>("edSubject")->text()), "Pedido - 0");
  EXPECT_EQ(S(Child<QLineEdit>("edtAnexos")->text()), "X:\\docs\\p1.pdf");
  window_->grab().save(QString::fromStdString(Shots() + "/kurnomail-startup.png"));
}

// Both files are given through drive C, which maps onto X's folder. The PDF and PNG hold arbitrary
// bytes after their leading signatures, so each payload is checked by the MD5 of its decoded
// bytes.
TEST_F(WindowTest, SingleSendWithAPdfAndAPicture) {
  WriteIni("MAILPED", "open", "Subject=Pedido 123\r\nBodyFile=X:\\corpo.txt\r\n");
  WriteFile(x_.path() / "corpo.txt", "Segue o pedido.\r\n");
  std::string pdf = "%PDF-1.4\n";
  for (int i = 0; i < 3000; ++i) pdf.push_back(static_cast<char>(i * 7));
  std::string png = "\x89PNG\r\n\x1a\n";
  for (int i = 0; i < 500; ++i) png.push_back(static_cast<char>(i * 13));
  WriteFile(x_.path() / "docs" / "pedido.pdf", pdf);
  WriteFile(x_.path() / "img" / "logo.png", png);
  Open({"X", R"(X:\Sistemas\Cadastro\MAILPED)", "ana@example.com", ""});
  // Boxes are acknowledged from here on; an empty list afterwards means the send raised none.
  BoxCloser boxes;
  Child<QLineEdit>("edtAnexos")->setText(R"(C:\docs\pedido.pdf;C:\img\logo.png)");
  Click("bEnviar");

  EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
  EXPECT_EQ(LogLines(*window_), (std::vector<std::string>{"", "***** Fim do envio ***** "}));
  EXPECT_EQ(Child<QProgressBar>("ProgressBar1")->value(), 0);
  EXPECT_EQ(S(Child<QPlainTextEdit>("mBody")->toPlainText()), "Segue o pedido.<br />\n");
  const auto messages = server_->Messages();
  ASSERT_EQ(messages.size(), 1u);
  const std::string& eml = messages[0].eml;
  const auto names = testing::HeaderNames(eml);
  std::vector<std::string> lower;
  for (const auto& n : names) lower.push_back(ascii::Lower(n));
  // Header names are compared lower-cased and in order, so their case on the wire does not matter
  // but their order does.
  EXPECT_EQ(lower, (std::vector<std::string>{"from", "to", "subject", "date", "mime-version",
                                             "x-mailer", "disposition-notification-to",
                                             "content-type", "content-description"}))
      << eml.substr(0, 800);
  EXPECT_EQ(testing::HeaderValue(eml, "From"), "\"Empresa\" <loja@example.com>");
  EXPECT_EQ(testing::HeaderValue(eml, "Disposition-Notification-To"),
            "\"Empresa\" <loja@example.com>");
  EXPECT_EQ(testing::HeaderValue(eml, "Content-Description"), "Multipart message");
  // The quoted-printable HTML part begins with three escaped bytes just before "<html><head>".
  EXPECT_NE(eml.find("=EF=BB=BF<html><head>"), std::string::npos);

  const auto parsed = mime::testing::ParseWithPython(eml);
  ASSERT_EQ(parsed.error, "");
  // The four parts are the multipart/mixed container, the HTML text, the PDF and the PNG, the last
  // two in attachment-field order.
  ASSERT_EQ(parsed.parts.size(), 4u);
  EXPECT_EQ(parsed.headers.at("subject"), "Pedido 123");
  EXPECT_EQ(parsed.headers.at("to"), "ana@example.com");
  const auto& html = parsed.parts[1];
  EXPECT_EQ(parsed.parts[0].contentType, "multipart/mixed");
  EXPECT_EQ(html.contentType, "text/html");
  EXPECT_EQ(html.charset, "utf-8");
  EXPECT_EQ(html.cte, "quoted-printable");
  EXPECT_EQ(html.disposition, "inline");
  EXPECT_NE(html.text.find("Segue o pedido.<br />"), std::string::npos) << html.text;
  EXPECT_NE(html.text.find("<p><img src='cid:logo'></p>"), std::string::npos) << html.text;
  const auto& p = parsed.parts[2];
  EXPECT_EQ(p.contentType, "application/pdf");
  EXPECT_EQ(p.cte, "base64");
  EXPECT_EQ(p.disposition, "inline");
  EXPECT_EQ(p.fileName, "pedido.pdf");
  EXPECT_EQ(p.contentId, "");
  EXPECT_EQ(p.payloadMd5, mime::testing::Md5Hex(pdf));
  const auto& i = parsed.parts[3];
  EXPECT_EQ(i.contentType, "image/png");
  EXPECT_EQ(i.cte, "base64");
  EXPECT_EQ(i.disposition, "inline");
  // The PNG carries Content-ID <logo>, the target of cid:logo in the HTML. The PDF has none, since
  // it is no picture.
  EXPECT_EQ(i.contentId, "<logo>");
  EXPECT_EQ(i.payloadMd5, mime::testing::Md5Hex(png));
  for (const char* d : {"Content-Description: HTML text", "Content-Description: pedido.pdf",
                        "Content-Description: logo"}) {
    EXPECT_NE(eml.find(d), std::string::npos) << d;
  }
  for (const auto& part : parsed.parts) EXPECT_EQ(part.defects, "") << part.path;
}

// In batch mode the recipient parameter is ignored and the field is cleared at start-up. The
// second line's recipient is undefined, so that entry is logged as invalid and skipped before its
// attachment is looked at; b2.pdf is never written.
TEST_F(WindowTest, BatchOfThreeWithAnUndefinedRecipient) {
  WriteIni("MAILCOB", "open",
           "Subject=Boleto - 0\r\nAttach=X:\\img\\logo.png\r\nBodyFile=X:\\corpo.txt\r\n");
  WriteFile(x_.path() / "img" / "logo.png", "\x89PNG\r\n\x1a\nlogo");
  WriteFile(x_.path() / "corpo.txt",
            "Prezado cliente,\r\n\r\nsegue em anexo o boleto do m\xEAs.\r\n\r\nAtenciosamente,\r\n"
            "Financeiro\r\n");
  WriteFile(x_.path() / "b1.pdf", "%PDF b1");
  WriteFile(x_.path() / "b3.pdf", "%PDF b3");
  WriteFile(x_.path() / "lote.txt",
            "0001 Ana Souza|ana@example.com|X:\\b1.pdf\r\n"
            "0002 Bruno Lima|***Indefinido***|X:\\b2.pdf\r\n"
            "0003 Carla Dias|carla@example.com|X:\\b3.pdf\r\n");
  auto& w =
      Open({"X", R"(X:\Sistemas\Cadastro\MAILCOB)", "ignorado@example.com", R"(X:\lote.txt)"});
  EXPECT_EQ(S(Child<QLineEdit>("edtAddressEmail")->text()), "");
  BoxCloser boxes;
  Click("bEnviar");
  EXPECT_EQ(LogLines(w), (std::vector<std::string>{
                             "***** Iniciando envio de e-mails por Lote *****",
                             "0001 Ana Souza - ana@example.com",
                             "",
                             "0002 Bruno Lima - ***Indefinido***",
                             "Endereço de e-mail inválido !",
                             "0003 Carla Dias - carla@example.com",
                             "",
                             "----------------------------",
                             "***** Fim do envio ***** ",
                             "",
                             "E-mails com erro: 1",
                             "Verificar os erros na lista acima",
                         }));
  EXPECT_TRUE(boxes.texts.empty());
  const auto messages = server_->Messages();
  // Three lines produce two messages. Skipped entries do not advance the counter, so Ana gets
  // "Boleto - 1" and Carla "Boleto - 2".
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(testing::EnvelopeRecipients(messages[0]), std::vector<std::string>{"ana@example.com"});
  EXPECT_EQ(testing::EnvelopeRecipients(messages[1]),
            std::vector<std::string>{"carla@example.com"});
  EXPECT_EQ(testing::HeaderValue(messages[0].eml, "Subject"), "Boleto - 1");
  EXPECT_EQ(testing::HeaderValue(messages[1].eml, "Subject"), "Boleto - 2");
  EXPECT_NE(messages[1].eml.find("b3.pdf"), std::string::npos);
  // After the batch, the attachment field holds the INI's Attach plus the last line's file.
  EXPECT_EQ(S(Child<QLineEdit>("edtAnexos")->text()), "X:\\img\\logo.png;X:\\b3.pdf");
  w.grab().save(QString::fromStdString(Shots() + "/kurnomail-batch.png"));
  const std::string docs = std::string(KURNO_TEST_SOURCE_DIR) + "/docs/kurnomail-batch.png";
  // Setting KURNO_UPDATE_DOCS also refreshes the picture in the source tree's docs folder.
  if (std::getenv("KURNO_UPDATE_DOCS")) w.grab().save(QString::fromStdString(docs));
}

// The "small" listener refuses the second message, whose PDF is twice kSmallLimit. The error is
// shown in one box and in the log, and the batch goes on to the third line.
TEST_F(WindowTest, ABatchGoesOnAfterTheServerRefusesAMessage) {
  WriteIni("MAILCOB", "small", "Subject=Boleto - 0\r\n");
  WriteFile(x_.path() / "grande.pdf", std::string(testing::kSmallLimit * 2, 'x'));
  WriteFile(
      x_.path() / "lote.txt",
      "1 Ana|ana@example.com|\n2 Bia|bia@example.com|X:\\grande.pdf\n3 Caio|caio@example.com|\n");
  auto& w = Open({"X", R"(X:\Sistemas\Cadastro\MAILCOB)", "", R"(X:\lote.txt)"});
  BoxCloser boxes;
  Click("bEnviar");
  ASSERT_EQ(boxes.texts.size(), 1u);
  // rfind at position 0 is a starts-with test: the box text opens with the client's message, a CR
  // LF, then the server's 552 reply.
  EXPECT_EQ(boxes.texts[0].rfind("SMTP Error: Unable to send MailFrom.\r\n552", 0), 0u)
      << boxes.texts[0];
  const auto log = LogLines(w);
  // Log entry 0 is the batch banner, and Ana's label and a blank take 1 and 2. So Bia's label is
  // at 3, her error at 4 and 5, a blank at 6, and Caio at 7.
  ASSERT_GE(log.size(), 12u);
  EXPECT_EQ(log[3], "2 Bia - bia@example.com");
  EXPECT_EQ(log[4], "*** Erro ao Enviar o e-mail: SMTP Error: Unable to send MailFrom.");
  EXPECT_EQ(log[5].rfind("552", 0), 0u) << log[5];
  EXPECT_EQ(log[6], "");
  EXPECT_EQ(log[7], "3 Caio - caio@example.com");
  EXPECT_EQ(log[log.size() - 2], "E-mails com erro: 1");
  const auto messages = server_->Messages();
  // Ana's and Caio's messages arrive. The refused message still used "Boleto - 2", so Caio's
  // message carries "Boleto - 3".
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(testing::EnvelopeRecipients(messages[1]), std::vector<std::string>{"caio@example.com"});
  // The counter went on with the next message.
  EXPECT_EQ(testing::HeaderValue(messages[1].eml, "Subject"), "Boleto - 3");
}

// X:\docs\nao-ha.pdf does not exist, so the send stops before any message reaches the server. It
// shows one box and logs the error, and afterwards the send button is enabled again.
TEST_F(WindowTest, AMissingAttachmentStopsTheSend) {
  WriteIni("MAILPED", "open", "Subject=Pedido\r\n");
  auto& w = Open({"X", R"(X:\Sistemas\Cadastro\MAILPED)", "ana@example.com", R"(X:\docs\nao-ha)"});
  BoxCloser boxes;
  Click("bEnviar");
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Add Attachment: File not Exists."});
  EXPECT_EQ(LogLines(w), (std::vector<std::string>{
                             "*** Erro ao Enviar o e-mail: Add Attachment: File not Exists.", "",
                             "***** Fim do envio ***** "}));
  EXPECT_TRUE(server_->Messages().empty());
  EXPECT_TRUE(Child<QPushButton>("bEnviar")->isEnabled());
}

// Each case is typed once and sent twice. The field advances before each send, so the two messages
// carry first and second as Python's parser reads them. The Clear at the start of each case keeps
// the count at two.
TEST_F(WindowTest, SubjectCounter) {
  struct {
    const char* typed;
    const char* first;
    const char* second;
  } cases[] = {
      {"Boleto - 3", "Boleto - 4", "Boleto - 5"},
      {"Pedido - Loja 5", "Pedido - 1", "Pedido - 2"},
      {"Nota - 12345678", "Nota - 12346", "Nota - 12347"},
      {"Sem contador", "Sem contador", "Sem contador"},
      // UTF-8 through the whole way: the emoji arrives intact.
      {"Promoção 🎉 - 0", "Promoção 🎉 - 1", "Promoção 🎉 - 2"},
  };
  WriteIni("MAILPED", "open", "");
  Open({"X", R"(X:\Sistemas\Cadastro\MAILPED)", "ana@example.com", ""});
  BoxCloser boxes;
  for (const auto& c : cases) {
    server_->Clear();
    Child<QLineEdit>("edSubject")->setText(QString::fromUtf8(c.typed));
    Click("bEnviar");
    EXPECT_EQ(S(Child<QLineEdit>("edSubject")->text()), c.first) << c.typed;
    Click("bEnviar");
    EXPECT_EQ(S(Child<QLineEdit>("edSubject")->text()), c.second) << c.typed;
    const auto messages = server_->Messages();
    ASSERT_EQ(messages.size(), 2u) << c.typed;
    EXPECT_EQ(mime::testing::ParseWithPython(messages[0].eml).headers.at("subject"), c.first);
    EXPECT_EQ(mime::testing::ParseWithPython(messages[1].eml).headers.at("subject"), c.second);
  }
  EXPECT_TRUE(boxes.texts.empty());
}

// Progress value 3 marks a point inside the send. The handler checks that both buttons are off
// there, then clicks send again. Had that click started a second send, value 3 would be seen twice
// and two messages would arrive; the test expects one of each.
TEST_F(WindowTest, TheSendButtonsAreOffWhileASendRuns) {
  WriteIni("MAILPED", "open", "Subject=S\r\n");
  Open({"X", R"(X:\Sistemas\Cadastro\MAILPED)", "ana@example.com", ""});
  auto* send = Child<QPushButton>("bEnviar");
  int seenBusy = 0;
  QObject::connect(Child<QProgressBar>("ProgressBar1"), &QProgressBar::valueChanged, [&](int v) {
    if (v != 3) return;
    ++seenBusy;
    EXPECT_FALSE(send->isEnabled());
    EXPECT_FALSE(Child<QPushButton>("benviar1")->isEnabled());
    QTest::mouseClick(send, Qt::LeftButton);
  });
  Click("bEnviar");
  EXPECT_EQ(seenBusy, 1);
  EXPECT_TRUE(send->isEnabled());
  EXPECT_EQ(server_->Messages().size(), 1u);
}

struct StartCase {
  const char* name;
  std::vector<std::string> args;
  const char* caption;
  const char* recipient;
};
void PrintTo(const StartCase& c, std::ostream* os) {
  *os << c.name;
}

class WindowStartTest : public WindowTest, public ::testing::WithParamInterface<StartCase> {};

// Every INI sets TLS=yes and DefaultCharset=0x1B, which read as false and 27, so these checks hold
// whichever file the mode picks. A non-empty subject shows one was read.
TEST_P(WindowStartTest, CaptionAndRecipient) {
  for (const char* mode : {"MAILPED", "mailped", "MAILPED_MAILTRO", "MAILCOB", "KurnoMail"}) {
    WriteIni(mode, "open",
             std::string("Subject=") + mode + "\r\nTLS=yes\r\nDefaultCharset=0x1B\r\n");
  }
  auto& w = Open(GetParam().args);
  EXPECT_EQ(S(w.windowTitle()), GetParam().caption);
  EXPECT_EQ(S(Child<QLineEdit>("edtAddressEmail")->text()), GetParam().recipient);
  // The settings came from the mode's own file, read by the INI conventions.
  EXPECT_FALSE(Child<QLineEdit>("edSubject")->text().isEmpty());
  EXPECT_FALSE(w.Controller().Settings().TLS);
  EXPECT_EQ(w.Controller().Settings().DefaultCharset, 27);
}

// The no-parameter case reads KurnoMail.ini, the same fallback the controller tests use.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowStartTest,
    ::testing::Values(StartCase{"Pedidos",
                                {"X", R"(X:\Sistemas\Cadastro\MAILPED)", "a@example.com", "d"},
                                "KurnoMail - Pedidos",
                                "a@example.com"},
                      StartCase{"LowerCase",
                                {"X", R"(X:\Sistemas\Cadastro\mailped)", "a@example.com", "d"},
                                "KurnoMail",
                                "a@example.com"},
                      StartCase{
                          "TwoWords",
                          {"X", R"(X:\Sistemas\Cadastro\MAILPED_MAILTRO)", "a@example.com", ""},
                          "KurnoMail - Pedidos - Troca",
                          "a@example.com"},
                      StartCase{"BatchIgnoresRecipient",
                                {"X", R"(X:\Sistemas\Cadastro\MAILCOB)", "a@example.com", "l"},
                                "KurnoMail - Cobrança",
                                ""},
                      StartCase{"NoParameters", {}, "KurnoMail - Não definido", ""}));

// The batch-mode window closes first and leaves p.pdf in place, so the document-mode close that
// follows still has a file to delete.
TEST_F(WindowTest, ClosingDeletesThePdfInADocumentModeOnly) {
  WriteIni("MAILPED", "open", "");
  WriteIni("MAILCOB", "open", "");
  WriteFile(x_.path() / "docs" / "p.pdf", "%PDF");
  Open({"X", R"(X:\Sistemas\Cadastro\MAILCOB)", "", R"(X:\docs\p)"});
  window_->close();
  EXPECT_TRUE(std::filesystem::exists(x_.path() / "docs" / "p.pdf"));
  Open({"X", R"(X:\Sistemas\Cadastro\MAILPED)", "", R"(X:\docs\p)"});
  window_->close();
  EXPECT_FALSE(std::filesystem::exists(x_.path() / "docs" / "p.pdf"));
}

// The close is requested from inside the send, when progress reaches 3. The send stops before
// anything reaches the server and no box appears, yet the window still closes and deletes the
// document.
TEST_F(WindowTest, ClosingDuringABatchStopsItAndThenCloses) {
  WriteIni("MAILPED", "open", "");
  WriteFile(x_.path() / "docs" / "p.pdf", "%PDF");
  auto& w = Open({"X", R"(X:\Sistemas\Cadastro\MAILPED)", "ana@example.com", R"(X:\docs\p)"});
  QObject::connect(Child<QProgressBar>("ProgressBar1"), &QProgressBar::valueChanged, [&](int v) {
    if (v == 3) w.close();
  });
  BoxCloser boxes;
  Click("bEnviar");
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_TRUE(server_->Messages().empty());
  // Closed as any close does: the document is gone.
  EXPECT_FALSE(std::filesystem::exists(x_.path() / "docs" / "p.pdf"));
}

// The dialog runs modally, so the selection is queued as a zero-delay single shot, which runs once
// the dialog's own event loop turns. The chosen path is appended after the INI's X:\a.pdf exactly
// as the dialog returns it, a host path.
TEST_F(WindowTest, ThePickerAppendsTheChosenFile) {
  WriteIni("MAILPED", "open", "Attach=X:\\a.pdf\r\n");
  WriteFile(x_.path() / "b.pdf", "%PDF");
  Open({"X", R"(X:\Sistemas\Cadastro\MAILPED)", "", ""});
  auto* dialog = Child<QFileDialog>("OpenDialog1");
  const std::string chosen = (x_.path() / "b.pdf").string();
  QTimer::singleShot(0, dialog, [&] {
    EXPECT_EQ(S(dialog->windowTitle()), "Seleciona arquivo");
    dialog->selectFile(QString::fromStdString(chosen));
    QMetaObject::invokeMethod(dialog, "accept");
  });
  Click("Button1");
  EXPECT_EQ(S(Child<QLineEdit>("edtAnexos")->text()), "X:\\a.pdf;" + chosen);
}

}  // namespace
}  // namespace kurno::kurnomail

// The platform and the runtime folder are set before QApplication is built, and runtime lives
// until main returns. QApplication takes its own options out of argc and argv before gtest parses
// the rest.
int main(int argc, char** argv) {
  // Offscreen, with a private runtime folder, whatever the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  kurno::testing::TempDir runtime;
  setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
