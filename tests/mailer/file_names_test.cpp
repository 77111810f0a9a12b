// The component's files named in UTF-8, accents included: an attachment is
// read under its own name (not a name mangled through the ANSI code page on
// Windows), and a message is saved under the name given.
#include <gtest/gtest.h>

#include "mail/mailer/mailer.h"
#include "support/process.h"

namespace kurno::mailer {
namespace {

using kurno::testing::ReadFile;
using kurno::testing::TempDir;
using kurno::testing::WriteFile;

TEST(MailerFileNames, AnAccentedAttachmentIsReadWhole) {
  TempDir dir;
  const std::string bytes("a\0b\r\nç\xff", 8);
  const std::string path = dir / "relatório ação.pdf";
  WriteFile(path, bytes);
  TMailer m;
  m.AddAttachment(path);
  ASSERT_EQ(m.Attachments().Count(), 1);
  EXPECT_EQ(m.Attachments()[0].FileName, "relatório ação.pdf");
  EXPECT_EQ(m.Attachments()[0].Stream, bytes);
}

TEST(MailerFileNames, AMessageIsSavedUnderTheAccentedNameGiven) {
  TempDir dir;
  const std::string path = dir / "mensagem à vista.eml";
  TMailer m;
  m.From = "loja@example.com";
  m.AddAddress("ana@example.com");
  m.Subject = "Cobrança";
  m.Body = {"Olá"};
  m.SaveToFile(path);
  const std::string saved = ReadFile(path);
  EXPECT_NE(saved.find("ana@example.com"), std::string::npos) << saved;
}

}  // namespace
}  // namespace kurno::mailer
