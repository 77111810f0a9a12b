// Start-up of the KurnoMail controller: the parameters, mode words and
// caption, the working drive and status panels, the configuration path, the
// body file and the fields; the attachment picker; the PDF deleted on close.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>

#include "mail/app/kurnomail.h"
#include "recording_view.h"
#include "support/process.h"

namespace kurno::kurnomail {
namespace {

using kurno::testing::ReadFile;
using kurno::testing::TempDir;
using kurno::testing::WriteFile;
using testing::TRecordingView;

// Drive X (and C) are folders of a temporary tree.
class StartupTest : public ::testing::Test {
 protected:
  // Every test in the fixture starts with drive X holding Sistemas/Cadastro, where the mode INI
  // files live, and Temp, where the document PDFs go.
  StartupTest() {
    std::filesystem::create_directories(x_.path() / "Sistemas" / "Cadastro");
    std::filesystem::create_directories(x_.path() / "Temp");
  }
  // C is always mapped, and withX=false leaves KURNO_DRIVE_X unset so start-up can be tried
  // without drive X. The map is copied into the lambda, so the TDrives can outlive the call.
  TDrives Drives(bool withX = true) const {
    std::map<std::string, std::string> vars{{"KURNO_DRIVE_C", c_.path().string()}};
    if (withX) vars["KURNO_DRIVE_X"] = x_.path().string();
    return TDrives([vars](const std::string& n) -> std::optional<std::string> {
      const auto it = vars.find(n);
      return it == vars.end() ? std::nullopt : std::optional<std::string>(it->second);
    });
  }
  // relative is joined to X's folder, so "Sistemas/Cadastro/MAILPED.ini" is the file
  // X:\Sistemas\Cadastro\MAILPED.ini resolves to.
  void WriteIni(const std::string& relative, const std::string& text) {
    WriteFile(x_.path() / relative, text);
  }
  TempDir x_;
  TempDir c_;
};

// The expected window state after FormShow for one command line. attachments is the whole field,
// with cfg.pdf from the INI first.
struct StartupCase {
  const char* name;
  std::vector<std::string> args;
  const char* caption;
  const char* recipient;
  const char* attachments;  // with Attach=cfg.pdf in every INI
  const char* configFile;
  const char* panel1;
};
void PrintTo(const StartupCase& c, std::ostream* os) {
  *os << c.name;
}

class StartupCasesTest : public StartupTest, public ::testing::WithParamInterface<StartupCase> {};

TEST_P(StartupCasesTest, FillsTheWindow) {
  const auto& c = GetParam();
  for (const char* ini : {"Sistemas/Cadastro/MAILPED.ini", "Sistemas/Cadastro/mailped.ini",
                          "Sistemas/Cadastro/MAILCOB.ini", "Sistemas/Cadastro/KurnoMail.ini",
                          "Sistemas/Cadastro/MAILTRO_MAILBWIN.ini"}) {
    // Each INI writes its own relative path as Subject, so the subject on screen proves which file
    // start-up read.
    WriteIni(ini, "[Email]\nAttach=cfg.pdf\nSubject=" + std::string(ini) + "\n");
  }
  TRecordingView view;
  // Setting the caption beforehand shows what FormShow appends to it, such as " - Pedidos".
  view.SetCaption("KurnoMail");
  TKurnoMailController k(view, ParseCommandLine(c.args).params, Drives());
  EXPECT_TRUE(k.FormShow());
  EXPECT_EQ(view.Caption(), c.caption);
  EXPECT_EQ(view.Recipient(), c.recipient);
  EXPECT_EQ(view.Attachments(), c.attachments);
  EXPECT_EQ(k.ConfigFilePath(), c.configFile);
  // Each file's subject names the file: the settings were read from it.
  std::string relative = std::string(c.configFile).substr(3);
  std::replace(relative.begin(), relative.end(), '\\', '/');
  EXPECT_EQ(view.Subject(), relative);
  EXPECT_EQ(view.StatusPanel(1), c.panel1);
  // A start-up that succeeds opens no message box.
  EXPECT_TRUE(view.boxes.empty());
}

// Document modes append the document path plus ".pdf" after the INI's attachments. The lower-case
// word matches no mode, so it gets no suffix and no PDF, yet its own lower-case INI is still read.
// The batch word MAILCOB drops both the recipient and the document. With no parameters, start-up
// falls back to KurnoMail.ini on X.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupCasesTest,
    ::testing::Values(
        StartupCase{
            "DocumentMode",
            {"X", R"(X:\Sistemas\Cadastro\MAILPED)", "ana@example.com", R"(X:\Temp\pedido123)"},
            "KurnoMail - Pedidos",
            "ana@example.com",
            R"(cfg.pdf;X:\Temp\pedido123.pdf)",
            R"(X:\Sistemas\Cadastro\MAILPED.ini)",
            R"(Diretorio de trabalho: X:\)"},
        StartupCase{
            "LowerCaseModeWord",
            {"X", R"(X:\Sistemas\Cadastro\mailped)", "ana@example.com", R"(X:\Temp\pedido123)"},
            "KurnoMail",
            "ana@example.com",
            "cfg.pdf",
            R"(X:\Sistemas\Cadastro\mailped.ini)",
            R"(Diretorio de trabalho: X:\)"},
        StartupCase{"TwoModeWords",
                    {"X", R"(X:\Sistemas\Cadastro\MAILTRO_MAILBWIN)", "", R"(X:\Temp\t)"},
                    "KurnoMail - Venda Balcão - Troca",
                    "",
                    R"(cfg.pdf;X:\Temp\t.pdf)",
                    R"(X:\Sistemas\Cadastro\MAILTRO_MAILBWIN.ini)",
                    R"(Diretorio de trabalho: X:\)"},
        StartupCase{"BatchIgnoresRecipient",
                    {"X", R"(X:\Sistemas\Cadastro\MAILCOB)", "ana@example.com", R"(X:\lote.txt)"},
                    "KurnoMail - Cobrança",
                    "",
                    "cfg.pdf",
                    R"(X:\Sistemas\Cadastro\MAILCOB.ini)",
                    R"(Diretorio de trabalho: X:\)"},
        StartupCase{"NoParameters",
                    {},
                    "KurnoMail - Não definido",
                    "",
                    "cfg.pdf",
                    R"(X:\Sistemas\Cadastro\KurnoMail.ini)",
                    R"(Diretorio de trabalho: X:\)"},
        // The whole first parameter goes into the panel, colon and all.
        StartupCase{"DriveWithColon",
                    {"C:", R"(X:\Sistemas\Cadastro\MAILPED)", "b@example.com", ""},
                    "KurnoMail - Pedidos",
                    "b@example.com",
                    "cfg.pdf",
                    R"(X:\Sistemas\Cadastro\MAILPED.ini)",
                    R"(Diretorio de trabalho: C::\)"}));

// The first panel carries the current year and ends with ", Versão: " followed by the application
// version.
TEST_F(StartupTest, FirstPanelCarriesTheYearAndTheVersion) {
  TRecordingView view;
  TKurnoMailController k(view, {}, Drives());
  k.FormShow();
  const std::string& panel = view.StatusPanel(0);
  EXPECT_NE(panel.find(std::to_string(CurrentYear())), std::string::npos) << panel;
  const std::string version = ", Versão: " + GetAppVersion();
  ASSERT_GE(panel.size(), version.size());
  EXPECT_EQ(panel.substr(panel.size() - version.size()), version);
  // Four numbers.
  EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 3);
}

// Drive Q has no variable, so FormShow fails before touching the view: the caption keeps its
// preset text and every field stays empty. DefaultCharset 0, not the defaults' 27, shows that no
// settings were applied.
TEST_F(StartupTest, AMissingDriveStopsStartUp) {
  WriteIni("Sistemas/Cadastro/KurnoMail.ini", "[Email]\nSubject=nunca\n");
  TRecordingView view;
  view.SetCaption("KurnoMail");
  TKurnoMailController k(view, ParseCommandLine({"Q", "MAILPED", "a@example.com", "doc"}).params,
                         Drives());
  EXPECT_FALSE(k.FormShow());
  EXPECT_EQ(view.Caption(), "KurnoMail");
  EXPECT_EQ(view.Recipient(), "");
  EXPECT_EQ(view.Subject(), "");
  EXPECT_EQ(view.StatusPanel(1), "");
  // The settings were never read: nothing to send to.
  EXPECT_EQ(k.Settings().Host, "");
  EXPECT_EQ(k.Settings().DefaultCharset, 0);

  // No parameters need drive X.
  TRecordingView view2;
  TKurnoMailController k2(view2, {}, Drives(false));
  EXPECT_FALSE(k2.FormShow());
  EXPECT_EQ(k2.Settings().Subject, "");
}

// Every line of the body file, whether it ends in CR LF or a bare LF, ends in "<br />\r\n". A last
// line with no line break gets one too, and an empty file gives an empty body.
TEST_F(StartupTest, BodyFileLinesEndWithBreakTags) {
  // The UTF-16 bytes contain NULs, so that string is built with an explicit length of 14; built
  // from the literal alone it would stop at the first NUL.
  struct {
    const char* name;
    std::string bytes;
    const char* body;
  } cases[] = {
      {"two-lines.txt", "Prezado cliente,\r\nsegue o boleto.\r\n",
       "Prezado cliente,<br />\r\nsegue o boleto.<br />\r\n"},
      {"empty.txt", "", ""},
      // ANSI without a byte-order mark.
      {"ansi.txt",
       "Cobran\xE7"
       "a\n",
       "Cobrança<br />\r\n"},
      // UTF-16 LE with its byte-order mark.
      {"utf16.txt",
       std::string("\xFF\xFE"
                   "O\0l\0\xE1\0\r\0\n\0x\0",
                   14),
       "Olá<br />\r\nx<br />\r\n"},
      // Invalid UTF-8 after a UTF-8 mark: replaced, never passed on.
      {"bad-utf8.txt",
       "\xEF\xBB\xBF"
       "a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b<br />\r\n"},
  };
  // The same KurnoMail.ini is rewritten for each case, and a fresh view and controller read it, so
  // no case sees another's body.
  for (const auto& c : cases) {
    WriteFile(x_.path() / c.name, c.bytes);
    WriteIni("Sistemas/Cadastro/KurnoMail.ini",
             std::string("[Email]\nBodyFile=X:\\") + c.name + "\n");
    TRecordingView view;
    TKurnoMailController k(view, {}, Drives());
    EXPECT_TRUE(k.FormShow()) << c.name;
    EXPECT_EQ(view.Body(), c.body) << c.name;
  }
}

// A missing body file fails start-up with one box naming the file. The recipient, subject and
// attachments stay empty even though the INI sets a subject and an attachment.
TEST_F(StartupTest, AMissingBodyFileIsShownAndLeavesTheFieldsEmpty) {
  WriteIni("Sistemas/Cadastro/MAILPED.ini",
           "[Email]\nBodyFile=X:\\nao-existe.txt\nSubject=Pedido\nAttach=a.pdf\n");
  TRecordingView view;
  TKurnoMailController k(
      view, ParseCommandLine({"X", R"(X:\Sistemas\Cadastro\MAILPED)", "a@example.com", "d"}).params,
      Drives());
  EXPECT_FALSE(k.FormShow());
  ASSERT_EQ(view.boxes.size(), 1u);
  EXPECT_NE(view.boxes[0].find("nao-existe.txt"), std::string::npos) << view.boxes[0];
  EXPECT_EQ(view.Recipient(), "");
  EXPECT_EQ(view.Subject(), "");
  EXPECT_EQ(view.Attachments(), "");
}

// KurnoMail.ini is a folder here, so reading it fails and start-up shows one box. The defaults are
// still applied, unlike the missing-drive case, where Host stays empty.
TEST_F(StartupTest, AnUnreadableConfigurationIsShownAndTheDefaultsApply) {
  std::filesystem::create_directories(x_.path() / "Sistemas/Cadastro/KurnoMail.ini");
  TRecordingView view;
  TKurnoMailController k(view, {}, Drives());
  EXPECT_FALSE(k.FormShow());
  ASSERT_EQ(view.boxes.size(), 1u);
  EXPECT_EQ(k.Settings().Host, "smtp.example.com");
  EXPECT_EQ(k.Settings().Pass, "");
}

// Each pick is appended, with ";" only between entries. A cancelled pick (picked reset) leaves the
// field alone, but the dialog still opened with its title, so three titles are recorded.
TEST_F(StartupTest, PickerAppendsTheChosenFile) {
  TRecordingView view;
  TKurnoMailController k(view, {}, Drives());
  view.picked = "/tmp/a.pdf";
  k.Button1Click();
  EXPECT_EQ(view.Attachments(), "/tmp/a.pdf");
  view.picked = "/tmp/b.png";
  k.Button1Click();
  EXPECT_EQ(view.Attachments(), "/tmp/a.pdf;/tmp/b.png");
  view.picked.reset();
  k.Button1Click();
  EXPECT_EQ(view.Attachments(), "/tmp/a.pdf;/tmp/b.png");
  EXPECT_EQ(view.pickerTitles, std::vector<std::string>(3, "Seleciona arquivo"));
}

// modePath is the second parameter; deleted says whether FormClose removed X:\Temp\doc.pdf.
struct CloseCase {
  const char* name;
  const char* modePath;
  bool deleted;
};
void PrintTo(const CloseCase& c, std::ostream* os) {
  *os << c.name;
}

class CloseTest : public StartupTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTest, DeletesTheDocumentOnlyInDocumentModes) {
  // The document parameter is X:\Temp\doc, without an extension; the file FormClose deals with is
  // that path plus ".pdf".
  WriteFile(x_.path() / "Temp" / "doc.pdf", "%PDF-1.4\n");
  TRecordingView view;
  TKurnoMailController k(
      view, ParseCommandLine({"X", GetParam().modePath, "a@example.com", R"(X:\Temp\doc)"}).params,
      Drives());
  k.FormShow();
  k.FormClose();
  EXPECT_EQ(!std::filesystem::exists(x_.path() / "Temp" / "doc.pdf"), GetParam().deleted);
}

// Only the four upper-case document words delete the file. The batch word MAILCOB, the lower-case
// word and an empty mode all keep it.
INSTANTIATE_TEST_SUITE_P(Cases, CloseTest,
                         ::testing::Values(CloseCase{"Pedidos", "MAILPED", true},
                                           CloseCase{"VendaBalcao", "MAILBWIN", true},
                                           CloseCase{"Balcao", "MAILBALC", true},
                                           CloseCase{"Troca", "MAILTRO", true},
                                           CloseCase{"Cobranca", "MAILCOB", false},
                                           CloseCase{"LowerCase", "mailped", false},
                                           CloseCase{"None", "", false}));

}  // namespace
}  // namespace kurno::kurnomail
