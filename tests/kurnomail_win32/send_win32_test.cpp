// kurnomail.exe as the host's scheduled jobs run it on Windows: "--send"
// with its output redirected to files, a batch delivered over STARTTLS to
// the real SMTP server that the Linux side runs, the server's certificate
// checked against the authority that CertCAFile names.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <nlohmann/json.hpp>

#include "mail/app/kurnomail.h"
#include "mail/app/startup.h"
#include "win32_support.h"

namespace kurno::kurnomail::win32test {
namespace {

using kurno::testing::ReadFile;
using kurno::testing::RunResult;
using kurno::testing::Utf8Path;
using kurno::testing::WriteFile;
using nlohmann::json;

// The program with its standard output and error redirected to files, as a
// scheduled job runs it.
RunResult Kurnomail(std::vector<std::string> args) {
  args.insert(args.begin(), KurnomailExe());
  return kurno::testing::Run(args);
}

class SendWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(TFixture::Port("trusted"), 0) << "no SMTP server fixture in " << TFixture::Dir();
    before_ = TFixture::Messages().size();
  }
  // The configuration of the batch mode, in the ANSI code page as the host
  // writes it.
  void WriteConfig(const char* listener, const std::string& caFile = TFixture::CaFile()) {
    WriteFile(dir_ / "MAILCOB.ini",
              "[Email]\r\nFrom=loja@example.com\r\nFromName=Loja\r\nHost=localhost\r\nUser=\r\n"
              "Port=" +
                  std::to_string(TFixture::Port(listener)) +
                  "\r\nTLS=1\r\nSubject=Cobran\xe7"
                  "a de t\xedtulos - 0\r\nCertCAFile=" +
                  caFile + "\r\n");
  }
  std::vector<std::string> BatchArgs() const {
    const std::string dir = kurno::testing::Utf8String(dir_.path());
    return {"--send", "Z", dir + "\\MAILCOB", "", dir + "\\lote.txt"};
  }
  std::vector<TReceived> NewMessages() const {
    auto all = TFixture::Messages();
    return std::vector<TReceived>(all.begin() + static_cast<long>(before_), all.end());
  }

  kurno::testing::TempDir dir_;
  size_t before_ = 0;
};

TEST_F(SendWin32Test, ABatchGoesOverStartTlsToTheTrustedServer) {
  WriteConfig("trusted");
  WriteFile(
      dir_ / "lote.txt",
      "001 Ana|ana@example.com|\r\n002 Sem|***Indefinido***|\r\n003 Bia|bia@example.com|\r\n");
  const RunResult r = Kurnomail(BatchArgs());
  // One line without an address: the batch goes on and ends with 1.
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  // Written through the C run time's text mode: lines end in CR LF.
  EXPECT_EQ(r.out,
            "***** Iniciando envio de e-mails por Lote *****\r\n"
            "001 Ana - ana@example.com\r\n\r\n"
            "002 Sem - ***Indefinido***\r\n"
            "Endere\xc3\xa7o de e-mail inv\xc3\xa1lido !\r\n"
            "003 Bia - bia@example.com\r\n\r\n"
            "----------------------------\r\n"
            "***** Fim do envio ***** \r\n\r\n"
            "E-mails com erro: 1\r\n"
            "Verificar os erros na lista acima\r\n");

  const auto messages = NewMessages();
  ASSERT_EQ(messages.size(), 2u);
  const char* recipients[] = {"ana@example.com", "bia@example.com"};
  const char* subjects[] = {
      "Cobran\xc3\xa7"
      "a de t\xc3\xadtulos - 1",
      "Cobran\xc3\xa7"
      "a de t\xc3\xadtulos - 2"};
  for (size_t i = 0; i < messages.size(); ++i) {
    const json record = json::parse(messages[i].json);
    EXPECT_EQ(record["listener"], "trusted");
    // STARTTLS was taken before the message went.
    EXPECT_EQ(record["secure"], true);
    ASSERT_EQ(record["envelope"]["rcptTo"].size(), 1u);
    EXPECT_EQ(record["envelope"]["rcptTo"][0]["address"], recipients[i]);
    EXPECT_EQ(record["envelope"]["mailFrom"]["address"], "loja@example.com");
    // The subject as a mail reader decodes it from its encoded words.
    EXPECT_EQ(record["parsed"]["subject"], subjects[i]);
    // ... and as the message carried it: encoded words, never 8-bit text.
    EXPECT_EQ(messages[i].eml.find("\xc3\xa7"), std::string::npos) << messages[i].eml;
  }
}

TEST_F(SendWin32Test, AServerCertifiedByAnotherAuthorityIsRefused) {
  // The untrusted listener's certificate names localhost correctly; only
  // its issuer is unknown to CertCAFile and to the system.
  WriteConfig("untrusted");
  WriteFile(dir_ / "lote.txt", "001 Ana|ana@example.com|\r\n");
  const RunResult r = Kurnomail(BatchArgs());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("*** Erro ao Enviar o e-mail: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("E-mails com erro: 1"), std::string::npos) << r.out;
  // The box's text goes to standard error, nobody being there to close it.
  EXPECT_FALSE(r.err.empty());
  EXPECT_TRUE(NewMessages().empty());

  // The same server once its authority is the one named: the refusal was
  // the certificate's, not the connection's.
  WriteConfig("untrusted", TFixture::Dir() + "\\untrusted-ca.pem");
  const RunResult again = Kurnomail(BatchArgs());
  EXPECT_EQ(again.exitCode, 0) << again.out << again.err;
  EXPECT_EQ(NewMessages().size(), 1u);
}

TEST_F(SendWin32Test, ACertificateFileThatCannotBeReadStopsTheSend) {
  // A setting that cannot take effect fails the send; it never falls back to
  // the system's store alone.
  WriteConfig("trusted", dir_ / "nao-ha.pem");
  WriteFile(dir_ / "lote.txt", "001 Ana|ana@example.com|\r\n");
  const RunResult r = Kurnomail(BatchArgs());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("*** Erro ao Enviar o e-mail: "), std::string::npos) << r.out;
  EXPECT_TRUE(NewMessages().empty());
}

TEST_F(SendWin32Test, HelpReachesACallerThatRedirectedTheOutput) {
  const RunResult r = Kurnomail({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  std::string expected;
  for (char c : UsageText()) {
    if (c == '\n') expected += '\r';
    expected += c;
  }
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.err, "");
}

// The program file itself: a program of the window subsystem (no console
// window opens beside it), whose version resource is the version the
// window's status bar shows.
TEST(ProgramFileWin32Test, AWindowProgramWithTheVersionItShows) {
  const std::string exe = ReadFile(KurnomailExe());
  ASSERT_GT(exe.size(), sizeof(IMAGE_DOS_HEADER));
  IMAGE_DOS_HEADER dos;
  std::memcpy(&dos, exe.data(), sizeof dos);
  ASSERT_LT(static_cast<size_t>(dos.e_lfanew) + sizeof(IMAGE_NT_HEADERS64), exe.size());
  IMAGE_NT_HEADERS64 nt;
  std::memcpy(&nt, exe.data() + dos.e_lfanew, sizeof nt);
  ASSERT_EQ(nt.Signature, IMAGE_NT_SIGNATURE);
  EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);

  const std::wstring path = Utf8Path(KurnomailExe()).wstring();
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
  ASSERT_GT(size, 0u);
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  const std::string version = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                              std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                              std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
                              std::to_string(LOWORD(fixed->dwFileVersionLS));
  EXPECT_EQ(version, GetAppVersion());
}

}  // namespace
}  // namespace kurno::kurnomail::win32test
