// Whole messages through the real SMTP server of tests/net/server: each of
// the four trees with an HTML body, an inline picture and a PDF, read back
// by Python's email package; the confirmation headers; blind copies in the
// envelope only; an address with a line break refused before anything goes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <sstream>

#include "mailer_support.h"
#include "net/support/smtp_server_process.h"
#include "parseback.h"

namespace kurno::mailer {
namespace {

using mime::testing::Md5Hex;
using mime::testing::ParsedMessage;
using mime::testing::ParseWithPython;

// Sixteen fixed header bytes followed by 5000 bytes of 0x01; the test compares its MD5 with the
// decoded inline part, so any byte lost or changed in transit fails the check.
const std::string kPng =
    std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(5000, '\x01');
// The tail has a line of a single dot and a line that starts with two dots, both meaningful in
// SMTP DATA, so the PDF's MD5 only matches if the dot lines come back exactly as sent.
const std::string kPdf = "%PDF-1.4\n" + std::string(40000, '\xe2') + "\n.\n..x\n%%EOF\n";

// The header names of a message in their order, read by Python's email.
std::vector<std::string> HeaderOrder(const std::string& eml) {
  // mkstemp replaces the X's in place, so path names the real file afterwards and is what the
  // script and the unlink below use.
  char path[] = "/tmp/kurno-mailer-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  // A short write skips the script and yields an empty list, which makes the header-order
  // expectation fail rather than compare against a partial message.
  const bool ok = write(fd, eml.data(), eml.size()) == static_cast<ssize_t>(eml.size());
  close(fd);
  std::vector<std::string> names;
  if (ok) {
    // The temporary file's path goes on the command line unquoted; mkstemp's template holds no
    // blanks, so it stays a single argument.
    const std::string command =
        std::string("/usr/bin/python3 ") + KURNO_MAILER_TEST_DIR + "/header_order.py " + path;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char line[1024];
      // fgets stops at 1023 bytes, so a header name longer than that would arrive as two entries;
      // trailing CR and LF are stripped and blank lines dropped.
      while (fgets(line, sizeof line, pipe) != nullptr) {
        std::string s = line;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        if (!s.empty()) names.push_back(s);
      }
      pclose(pipe);
    }
  }
  // Runs on every path past mkstemp, including a failed write or popen, so no temporary file is
  // left behind.
  unlink(path);
  return names;
}

// One server process is shared by every test in the suite; each test clears its stored messages
// first, so whatever a test reads comes only from its own sends.
class MailerServerTest : public ::testing::Test {
 protected:
  // Failures are kept in startError_ instead of asserted here, so that every test then reports the
  // same cause from SetUp.
  static void SetUpTestSuite() {
    server_ = std::make_unique<test::SmtpServerProcess>();
    std::string error;
    if (!server_->MakeCertificate("localhost", "localhost", "DNS:localhost,IP:127.0.0.1", error)) {
      startError_ = error;
      return;
    }
    // Three listeners named open, implicit and starttls; they differ in their second and third
    // flags, and the last two name the localhost certificate made above.
    std::vector<test::Listener> listeners = {
        {"open", false, false, {}, true, 0, "", true},
        {"implicit", true, false, {}, true, 0, "localhost", true},
        {"starttls", false, true, {}, true, 0, "localhost", true},
    };
    if (!server_->Start(listeners, {}, error)) startError_ = error;
  }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override {
    // Stops each test at once if the shared server never started, before any send is tried.
    ASSERT_TRUE(startError_.empty()) << startError_;
    server_->ClearMessages();
  }

  void Configure(TMailer& m) {
    testing::PointAt(m, server_->Port("open"));
    m.From = "loja@example.test";
    m.FromName = "Loja Exemplo";
  }

  // Exactly one stored message is expected; with none, an empty SavedMessage comes back so the
  // later checks fail instead of calling front() on an empty list.
  static test::SavedMessage Only() {
    auto all = server_->Messages();
    EXPECT_EQ(all.size(), 1u);
    return all.empty() ? test::SavedMessage{} : all.front();
  }

  static inline std::unique_ptr<test::SmtpServerProcess> server_;
  static inline std::string startError_;
};

// One expected message tree: whether the body is HTML, whether there is an AltBody, the (path,
// content type) pairs in the order Python reports them, and whether the picture carries Content-ID
// <logo>.
struct Shape {
  const char* name;
  bool isHtml;
  bool altBody;
  std::vector<std::pair<std::string, std::string>> tree;
  bool cid;
};
// Makes gtest print a parameter by its name instead of dumping the raw struct bytes.
void PrintTo(const Shape& s, std::ostream* os) {
  *os << s.name;
}

class MailerServerShapes : public MailerServerTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(MailerServerShapes, PictureAndPdfArriveWhole) {
  const Shape& s = GetParam();
  TMailer m;
  Configure(m);
  m.AddAddress("cliente@example.test", "Cliente Ávila");
  m.Subject = std::string("Nota fiscal nº 42 ação ") + s.name;
  m.IsHTML = s.isHtml;
  // The no_body shape leaves Body unset, so its tree holds only the two attachments.
  if (s.name != std::string("no_body")) {
    m.Body = {"<html><body><p>Olá!</p>", "<img src=\"cid:logo\">", "</body></html>"};
  }
  // The second AltBody line begins with a dot, which checks that dot handling keeps the text
  // intact in the plain part.
  if (s.altBody) m.AltBody = {"Olá!", ".linha com ponto"};
  std::istringstream png(kPng);
  m.AddAttachment(&png, "logo", TMailAttachmentDisposition::adInline);
  // The attachment was added under the name logo, which the HTML refers to as cid:logo; the file
  // name is then set to logo.png on the stored attachment.
  m.Attachments()[0].FileName = "logo.png";
  std::istringstream pdf(kPdf);
  m.AddAttachment(&pdf, "nota.pdf", TMailAttachmentDisposition::adAttachment);
  m.Send(false);

  const auto saved = Only();
  const ParsedMessage p = ParseWithPython(saved.eml);
  ASSERT_TRUE(p.error.empty()) << p.error;
  // The first 2000 bytes of the raw message are printed on a mismatch so the tree the server got
  // can be seen.
  ASSERT_EQ(p.parts.size(), s.tree.size()) << saved.eml.substr(0, 2000);
  for (size_t i = 0; i < s.tree.size(); ++i) {
    EXPECT_EQ(p.parts[i].path, s.tree[i].first);
    EXPECT_EQ(p.parts[i].contentType, s.tree[i].second);
    EXPECT_TRUE(p.parts[i].defects.empty()) << p.parts[i].defects;
  }
  // In all four trees the picture is the second-to-last part and the PDF the last, so these
  // indexes hold for every shape.
  const auto& picture = p.parts[p.parts.size() - 2];
  EXPECT_EQ(picture.payloadMd5, Md5Hex(kPng));
  // Only the two HTML shapes expect a Content-ID; the text and no_body trees expect the picture to
  // arrive without one.
  EXPECT_EQ(picture.contentId, s.cid ? "<logo>" : "");
  EXPECT_EQ(p.parts.back().payloadMd5, Md5Hex(kPdf));
  EXPECT_EQ(p.parts.back().fileName, "nota.pdf");
  EXPECT_EQ(p.headers.at("subject"), std::string("Nota fiscal nº 42 ação ") + s.name);
  EXPECT_EQ(p.headers.at("from"), "Loja Exemplo <loja@example.test>");
  EXPECT_EQ(p.headers.at("to"), "Cliente Ávila <cliente@example.test>");
  // Every shape must give the same header order, ending with the top-level Content-type and
  // Content-Description.
  EXPECT_EQ(HeaderOrder(saved.eml),
            (std::vector<std::string>{"From", "To", "Subject", "Date", "MIME-Version", "X-mailer",
                                      "Content-type", "Content-Description"}));
  if (s.altBody) {
    // Both branches give 0.1, the path of the plain text part in the html_and_text and text trees,
    // the only shapes with an AltBody.
    const auto* text = p.Part(s.isHtml ? "0.1" : "0.1");
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text->text.find(".linha com ponto"), std::string::npos);
  }
}

// The shape name becomes the test name's suffix; for html_and_text the PDF sits inside
// multipart/related next to the HTML and picture, not directly under the root.
INSTANTIATE_TEST_SUITE_P(FourTrees, MailerServerShapes,
                         ::testing::Values(Shape{"html",
                                                 true,
                                                 false,
                                                 {{"0", "multipart/mixed"},
                                                  {"0.1", "text/html"},
                                                  {"0.2", "image/png"},
                                                  {"0.3", "application/pdf"}},
                                                 true},
                                           Shape{"html_and_text",
                                                 true,
                                                 true,
                                                 {{"0", "multipart/alternative"},
                                                  {"0.1", "text/plain"},
                                                  {"0.2", "multipart/related"},
                                                  {"0.2.1", "text/html"},
                                                  {"0.2.2", "image/png"},
                                                  {"0.2.3", "application/pdf"}},
                                                 true},
                                           Shape{"text",
                                                 false,
                                                 true,
                                                 {{"0", "multipart/mixed"},
                                                  {"0.1", "text/plain"},
                                                  {"0.2", "image/png"},
                                                  {"0.3", "application/pdf"}},
                                                 false},
                                           Shape{"no_body",
                                                 false,
                                                 false,
                                                 {{"0", "multipart/mixed"},
                                                  {"0.1", "image/png"},
                                                  {"0.2", "application/pdf"}},
                                                 false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MailerServerTest, ConfirmationsAndBlindCopies) {
  TMailer m;
  Configure(m);
  // Two recipients in one string joined by a semicolon, and two blind copies below joined by a
  // comma; all four must appear in the envelope as separate addresses.
  m.AddAddress("a@example.test;b@example.test");
  m.AddCC("c@example.test", "Carla");
  m.AddBCC("oculto1@example.test, oculto2@example.test");
  m.AddReplyTo("respostas@example.test");
  m.Subject = "confirmações";
  m.AltBody = {"texto"};
  m.ReadingConfirmation = true;
  m.DeliveryConfirmation = true;
  m.SetPriority(mime::TMessagePriority::MP_high);
  m.Send(false);
  const auto saved = Only();
  EXPECT_EQ(HeaderOrder(saved.eml),
            (std::vector<std::string>{
                "From", "To", "Subject", "Date", "CC", "MIME-Version", "X-mailer", "Reply-To",
                "Priority", "X-Priority", "X-MSMAIL-Priority", "Return-Receipt-To",
                "Disposition-Notification-To", "Content-type", "Content-Description"}));
  // Both receipt headers carry FromName in quotes together with From, and Reply-To carries the
  // bare address.
  EXPECT_NE(saved.eml.find("Return-Receipt-To: \"Loja Exemplo\" <loja@example.test>\r\n"),
            std::string::npos);
  EXPECT_NE(saved.eml.find("Disposition-Notification-To: \"Loja Exemplo\" <loja@example.test>\r\n"),
            std::string::npos);
  EXPECT_NE(saved.eml.find("Reply-To: respostas@example.test\r\n"), std::string::npos);
  // Blind copies: in the envelope, in no header.
  for (const char* a : {"a@", "b@", "c@", "oculto1@", "oculto2@"}) {
    // saved.json is the server's record of the envelope; each To, CC and BCC address must appear
    // in it as an address entry.
    EXPECT_NE(saved.json.find(std::string("\"address\":\"") + a + "example.test\""),
              std::string::npos)
        << a << " " << saved.json;
  }
  // Neither blind-copy address may appear anywhere in the stored message text, headers included.
  EXPECT_EQ(saved.eml.find("oculto"), std::string::npos);
  // The server must have recorded a notify list of SUCCESS and FAILURE in the envelope.
  EXPECT_NE(saved.json.find("\"notify\":[\"SUCCESS\",\"FAILURE\"]"), std::string::npos)
      << saved.json;
}

TEST_F(MailerServerTest, AddressWithALineBreakIsRefusedBeforeAnythingIsSent) {
  TMailer m;
  Configure(m);
  // The recorder collects each status the mailer reports, so the test can show the send stopped
  // before the login step.
  testing::Recorder r;
  r.Attach(m);
  m.AddAddress("ok@example.test");
  // Refused when added; the valid address added just before stays, so the later failure comes from
  // From alone.
  EXPECT_THROW(m.AddAddress("bob@example.test\r\nRCPT TO:<intruso@example.test>"), EMailError);
  m.From = "loja@example.test\r\nRCPT TO:<intruso@example.test>";
  try {
    m.Send(false);
    FAIL() << "sent";
  } catch (const EMailError& e) {
    // The error text must begin with the fixed invalid-address prefix that names the From field.
    EXPECT_EQ(std::string(e.what()).rfind("Endere\xc3\xa7o de e-mail inv\xc3\xa1lido: From ", 0),
              0u)
        << e.what();
  }
  EXPECT_EQ(r.statuses.back(), TMailStatus::pmsError);
  // No pmsLoginSMTP status means the refusal came before any SMTP login, and the empty store below
  // confirms nothing was sent.
  EXPECT_EQ(std::count(r.statuses.begin(), r.statuses.end(), TMailStatus::pmsLoginSMTP), 0);
  EXPECT_TRUE(server_->Messages().empty());
}

// A cancel in the middle of the message data: the server never gets the
// final dot, so no message is stored, and the next send goes through.
TEST_F(MailerServerTest, CancelDuringTheDataLeavesNoMessage) {
  TMailer m;
  Configure(m);
  m.AddAddress("bob@example.test");
  m.Subject = "cancelado";
  // 2 MiB of 0x33 (2u << 20 = 2097152 bytes), enough that the data phase is still running at the
  // twentieth write.
  std::istringstream big(std::string(2u << 20, '\x33'));
  m.AddAttachment(&big, "grande.bin", TMailAttachmentDisposition::adAttachment);
  bool inData = false;
  int dataSends = 0;
  // inData tracks the latest status, so only writes made while the status is pmsSendData are
  // counted.
  m.OnMailProcess = [&](const TMailer&, TMailStatus s) { inData = s == TMailStatus::pmsSendData; };
  m.SMTP().Sock().OnMonitor = [&](net::TBaseSocket*, bool writing, const void*, int) {
    // Cancel is called from inside the socket's write monitor on the twentieth data write,
    // mid-transfer rather than before DATA or after it.
    if (writing && inData && ++dataSends == 20) m.Cancel();
  };
  // The test after this checks that dataSends reached 20, which shows the cancel fired during the
  // data and not through some earlier failure.
  EXPECT_THROW(m.Send(false), EMailCancelled);
  EXPECT_EQ(m.GetLastSmtpError(), "Envio cancelado.");
  EXPECT_GE(dataSends, 20);

  // A fresh mailer to the same server: exactly one stored message whose subject is the second one
  // shows the cancelled message was never stored and the server still takes mail.
  TMailer next;
  Configure(next);
  next.AddAddress("bob@example.test");
  next.Subject = "depois";
  next.Send(false);
  const auto saved = server_->Messages();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_NE(saved.front().eml.find("Subject: depois"), std::string::npos);
}

TEST_F(MailerServerTest, CertificateSettingsTakeEffect) {
  struct Case {
    const char* name;
    bool verify;
    bool trustTheServer;
    bool delivered;
  } cases[] = {
      {"checked, unknown certificate", true, false, false},
      {"checked, certificate trusted by file", true, true, true},
      {"check turned off", false, false, true},
  };
  // One test covers all three cases, so the store is cleared on each pass for the message counts
  // to refer to that case alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_->ClearMessages();
    TMailer m;
    Configure(m);
    m.SetPort(std::to_string(server_->Port("implicit")));
    m.SetSSL(true);
    // A single attempt, so the refused case fails on its first connection without retrying.
    m.Attempts = 1;
    EXPECT_TRUE(m.VerifyCert());  // on unless the caller turns it off
    m.SetVerifyCert(c.verify);
    // Trusting the server's own certificate file is what lets the verified case deliver.
    if (c.trustTheServer) m.SetCertCAFile(server_->CertFile("localhost"));
    m.AddAddress("bob@example.test");
    m.Subject = c.name;
    if (c.delivered) {
      m.Send(false);
      EXPECT_EQ(server_->Messages().size(), 1u);
    } else {
      EXPECT_THROW(m.Send(false), EMailError);
      // When verification refuses the certificate, the last error must begin with the login
      // failure line.
      EXPECT_EQ(m.GetLastSmtpError().rfind("SMTP Error: Unable to Login.\r\n", 0), 0u);
      EXPECT_TRUE(server_->Messages().empty());
    }
  }
}

// A certificate refused after "220 Ready to start TLS": the error names the
// refusal, not only the server's last (friendly) reply.
TEST_F(MailerServerTest, StartTlsRefusalSaysWhy) {
  TMailer m;
  Configure(m);
  // The STARTTLS listener with certificate checking at its default, on, and no CA file, so the
  // certificate is refused after the server's 220 reply.
  m.SetPort(std::to_string(server_->Port("starttls")));
  m.SetTLS(true);
  m.Attempts = 1;
  m.AddAddress("bob@example.test");
  EXPECT_THROW(m.Send(false), EMailError);
  const std::string e = m.GetLastSmtpError();
  // The error must begin with the login failure line followed by the server's 220 reply, and also
  // mention the certificate.
  EXPECT_EQ(e.rfind("SMTP Error: Unable to Login.\r\n220", 0), 0u) << e;
  EXPECT_NE(e.find("certificate"), std::string::npos) << e;
  EXPECT_TRUE(server_->Messages().empty());
}

}  // namespace
}  // namespace kurno::mailer
