// The component without a network: attachments from files and streams and
// their faults, Assign, Clear, SaveToFile and the error decision.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "mailer_support.h"
#include "parseback.h"

namespace kurno::mailer {
namespace {

namespace fsys = std::filesystem;

// Makes a unique folder from the mkdtemp template, which is filled in place, and removes the whole
// tree on destruction. File writes bytes in binary mode and returns the full path.
class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/kurno-mailer-XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~TempDir() { fsys::remove_all(path_); }
  std::string File(const std::string& name, const std::string& bytes) const {
    const std::string p = path_ + "/" + name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Bytes with a NUL, CR LF and 0xff must come back exactly. With no description given, the base
// name serves as both file name and description, and the disposition is inline.
TEST(MailerAttachments, FromFileTakesNameAndBytes) {
  TempDir dir;
  const std::string bytes("a\0b\r\nc\xff", 7);
  const std::string path = dir.File("relatório ação.pdf", bytes);
  const std::string empty = dir.File("vazio.txt", "");
  TMailer m;
  m.AddAttachment(path);
  m.AddAttachment(empty, "desc", TMailAttachmentDisposition::adAttachment);
  ASSERT_EQ(m.Attachments().Count(), 2);
  EXPECT_EQ(m.Attachments()[0].FileName, "relatório ação.pdf");
  EXPECT_EQ(m.Attachments()[0].Description, "relatório ação.pdf");
  EXPECT_EQ(m.Attachments()[0].Stream, bytes);
  EXPECT_EQ(m.Attachments()[0].Disposition, TMailAttachmentDisposition::adInline);
  EXPECT_EQ(m.Attachments()[1].Description, "desc");
  EXPECT_EQ(m.Attachments()[1].Stream, "");
  // A 0-byte file is a valid, empty part.
  const auto parsed = mime::testing::ParseWithPython([&] {
    m.BuildMimeMessage();
    std::ostringstream out;
    m.SaveToStream(out);
    return out.str();
  }());
  ASSERT_TRUE(parsed.error.empty()) << parsed.error;
  ASSERT_NE(parsed.Part("0.2"), nullptr);
  EXPECT_EQ(parsed.Part("0.2")->size, 0u);
  EXPECT_EQ(parsed.Part("0.1")->fileName, "relatório ação.pdf");
}

// A missing file and a folder go through OnMailException as "File not Exists." before the throw.
// An unreadable file and one whose size changes while read throw without it. In every case nothing
// is added or cleared and no status is reported.
TEST(MailerAttachments, FaultsOfTheFile) {
  TempDir dir;
  const std::string locked = dir.File("locked.bin", "secret");
  ::chmod(locked.c_str(), 0);
  // Mode 0 does not stop root, so the unreadable case is skipped when reading is still allowed.
  const bool canReadAnyway = ::access(locked.c_str(), R_OK) == 0;  // running as root
  struct Case {
    const char* name;
    std::string path;
    bool handled;  // through OnMailException ("File not Exists.")
  } cases[] = {
      {"missing", dir.path() + "/nao-existe.pdf", true},
      {"folder", dir.path(), true},
      {"unreadable", locked, false},
      // Reports a size of 0 and then gives bytes: a file that changes while
      // it is read.
      {"changes size", "/proc/self/status", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.path == locked && canReadAnyway) continue;
    TMailer m;
    testing::Recorder r;
    r.Attach(m);
    m.Subject = "kept";
    EXPECT_THROW(m.AddAttachment(c.path), EMailError);
    EXPECT_EQ(m.Attachments().Count(), 0);
    EXPECT_EQ(m.Subject, "kept");  // nothing cleared
    EXPECT_TRUE(r.statuses.empty());
    EXPECT_TRUE(m.GetLastSmtpError().empty());
    if (c.handled) {
      EXPECT_EQ(r.errors, std::vector<std::string>{"Add Attachment: File not Exists."});
    } else {
      EXPECT_TRUE(r.errors.empty());
    }
  }
}

// The stream is read from its start even after seekg(4). A blank description is replaced by a
// generated one that also serves as the file name.
TEST(MailerAttachments, FromStream) {
  TMailer m;
  std::istringstream s("conteudo");
  s.seekg(4);  // read from the start whatever the position
  m.AddAttachment(&s, "  ", TMailAttachmentDisposition::adAttachment);
  ASSERT_EQ(m.Attachments().Count(), 1);
  EXPECT_EQ(m.Attachments()[0].Stream, "conteudo");
  const std::string& d = m.Attachments()[0].Description;
  EXPECT_EQ(d.rfind("file_", 0), 0u);
  // "file_" is 5 characters and hhnnsszzz is 9, giving 14.
  EXPECT_EQ(d.size(), 14u);  // file_ + hhnnsszzz
  EXPECT_EQ(m.Attachments()[0].FileName, d);

  testing::Recorder r;
  r.Attach(m, /*throwIt=*/false);
  // Even with the handler declining to throw, a null stream ends in EMailAbort.
  EXPECT_THROW(m.AddAttachment(nullptr), EMailAbort);
  EXPECT_EQ(r.errors, std::vector<std::string>{"Add Attachment: Access Violation."});
}

TEST(MailerAttachments, HundredMegabytes) {
  TMailer m;
  std::istringstream big(std::string(100u << 20, '\x5a'));
  m.AddAttachment(&big, "grande.bin", TMailAttachmentDisposition::adAttachment);
  // Emptying the source stream afterwards shows that the attachment holds its own 104857600 bytes.
  big.str({});
  m.BuildMimeMessage();
  // Base64 in lines of 72 characters: 4/3 of the bytes and a CR LF per line.
  const size_t encoded = (100u << 20) / 54 * 74 + 10;
  EXPECT_GT(m.ComposedMessage().TextSize(), encoded);
  EXPECT_EQ(m.Attachments()[0].Stream.size(), 100u << 20);
}

// Assign must carry connection settings, message fields, all four recipient lists, headers,
// attachments and event handlers.
TEST(MailerComponent, AssignCopiesWhatADeliveryNeeds) {
  TMailer a;
  a.SetHost("smtp.example.test");
  a.SetPort("587");
  a.SetUsername("ana");
  a.SetPassword("pw");
  a.SetSSL(true);
  a.SetTLS(true);
  a.SetVerifyCert(false);
  a.SetCertCAFile("/etc/extra.pem");
  a.SetPriority(mime::TMessagePriority::MP_high);
  a.ReadingConfirmation = true;
  a.DeliveryConfirmation = true;
  a.TimeOut = 1234;
  a.IsHTML = true;
  a.Attempts = 5;
  a.From = "ana@example.test";
  a.FromName = "Ana";
  a.Subject = "s";
  a.DefaultCharset = mime::TMimeCharset::ISO_8859_1;
  a.Tag = 7;
  a.Body = {"<p>b</p>"};
  a.AltBody = {"b"};
  a.AddAddress("to@example.test");
  a.AddCC("cc@example.test");
  a.AddReplyTo("r@example.test");
  a.AddBCC("bcc@example.test");
  a.MimeMessage().Header().Organization = "Loja";
  std::istringstream s("pdf");
  a.AddAttachment(&s, "n.pdf", TMailAttachmentDisposition::adAttachment);
  int calls = 0;
  a.OnMailProcess = [&](const TMailer&, TMailStatus) { ++calls; };

  TMailer b;
  b.Assign(a);
  EXPECT_EQ(b.Host(), "smtp.example.test");
  EXPECT_EQ(b.Port(), "587");
  EXPECT_EQ(b.Username(), "ana");
  EXPECT_EQ(b.Password(), "pw");
  EXPECT_TRUE(b.SetSSL());
  EXPECT_TRUE(b.SetTLS());
  EXPECT_FALSE(b.VerifyCert());
  EXPECT_EQ(b.CertCAFile(), "/etc/extra.pem");
  EXPECT_EQ(b.Priority(), mime::TMessagePriority::MP_high);
  EXPECT_TRUE(b.ReadingConfirmation);
  EXPECT_TRUE(b.DeliveryConfirmation);
  EXPECT_EQ(b.TimeOut, 1234);
  EXPECT_EQ(b.Attempts, 5);
  EXPECT_EQ(b.FromName, "Ana");
  EXPECT_EQ(b.Subject, "s");
  EXPECT_EQ(b.DefaultCharset, mime::TMimeCharset::ISO_8859_1);
  EXPECT_EQ(b.Tag, 7);
  EXPECT_EQ(b.Body, a.Body);
  EXPECT_EQ(b.AltBody, a.AltBody);
  EXPECT_EQ(b.ReplyTo, a.ReplyTo);
  EXPECT_EQ(b.BCC, a.BCC);
  EXPECT_EQ(b.MimeMessage().Header().ToList, a.MimeMessage().Header().ToList);
  EXPECT_EQ(b.MimeMessage().Header().CCList, a.MimeMessage().Header().CCList);
  EXPECT_EQ(b.MimeMessage().Header().Organization, "Loja");
  ASSERT_EQ(b.Attachments().Count(), 1);
  EXPECT_EQ(b.Attachments()[0].Stream, "pdf");
  EXPECT_EQ(b.Attachments()[0].Disposition, TMailAttachmentDisposition::adAttachment);
  // The handler copied from a fires on b, so calls reaches 1.
  b.MailProcess(TMailStatus::pmsDone);
  EXPECT_EQ(calls, 1);
}

// SaveToFile composes, writes and then clears the message. SaveToStream afterwards still gives the
// same bytes, so the composed text outlives the clear. The password never reaches the file, and
// priority high is written as X-Priority: 1.
TEST(MailerComponent, SaveToFileWritesAnEmlAndClears) {
  TempDir dir;
  TMailer m;
  m.SetPassword("s3cret-Pa55");
  m.From = "ana@example.test";
  m.AddAddress("bob@example.test");
  m.Subject = "arquivo";
  m.AltBody = {"texto"};
  m.SetPriority(mime::TMessagePriority::MP_high);
  const std::string path = dir.path() + "/m.eml";
  m.SaveToFile(path);
  std::ifstream in(path, std::ios::binary);
  const std::string eml{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::ostringstream last;
  ASSERT_TRUE(m.SaveToStream(last));
  EXPECT_EQ(eml, last.str());
  EXPECT_EQ(eml.find("s3cret"), std::string::npos);
  EXPECT_NE(eml.find("X-Priority: 1"), std::string::npos);
  EXPECT_TRUE(m.Subject.empty());
  // Priority holds for one message.
  EXPECT_EQ(m.Priority(), mime::TMessagePriority::MP_unknown);
  const auto parsed = mime::testing::ParseWithPython(eml);
  ASSERT_TRUE(parsed.error.empty());
  EXPECT_EQ(parsed.headers.at("subject"), "arquivo");

  // An empty name composes and clears, and writes nothing.
  m.Subject = "nada";
  // An empty path still composes and clears, but writes nothing.
  m.SaveToFile("");
  EXPECT_TRUE(m.Subject.empty());
  // A file that cannot be written is an error.
  m.Subject = "x";
  // A path in a missing folder cannot be opened, which throws EMailError.
  EXPECT_THROW(m.SaveToFile(dir.path() + "/no/such/folder/m.eml"), EMailError);
}

// A stream already in a bad state makes SaveToStream return false rather than throw.
TEST(MailerComponent, SaveToStreamReportsAFailedWrite) {
  TMailer m;
  m.BuildMimeMessage();
  std::ostringstream broken;
  broken.setstate(std::ios::badbit);
  EXPECT_FALSE(m.SaveToStream(broken));
}

}  // namespace
}  // namespace kurno::mailer
