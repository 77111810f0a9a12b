// The configuration file as KurnoMail reads it, and the drive letters the
// host's paths carry.
#include "mail/app/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "mail/app/drives.h"
#include "mail/app/system.h"
#include "support/process.h"

namespace kurno::kurnomail {
namespace {

using testing::TempDir;
using testing::WriteFile;

// With no file the read still succeeds and every field takes its built-in value. The two charset
// numbers here are the defaults that later rows compare against.
TEST(Settings, MissingFileGivesSafeDefaults) {
  TempDir dir;
  const auto s = ReadSettings(dir / "nao-existe.ini");
  ASSERT_TRUE(s) << s.error().message;
  EXPECT_EQ(s->From, "envio@example.com");
  EXPECT_EQ(s->User, "envio@example.com");
  EXPECT_EQ(s->Host, "smtp.example.com");
  EXPECT_EQ(s->FromName, "Empresa");
  EXPECT_EQ(s->Port, "587");
  // No password is built in.
  EXPECT_EQ(s->Pass, "");
  EXPECT_EQ(s->BodyFile, "");
  EXPECT_EQ(s->Attach, "");
  EXPECT_EQ(s->Subject, "");
  EXPECT_FALSE(s->TLS);
  EXPECT_FALSE(s->SSL);
  EXPECT_EQ(s->DefaultCharset, 27);
  EXPECT_EQ(s->IdeCharset, 15);
  EXPECT_TRUE(s->VerifyCert);
  EXPECT_EQ(s->CertCAFile, "");
}

// Section and key names match in any case ("[email]", "FROMNAME"), and lines may end in CR LF.
// Values are kept as written, inner quotes and backslashes included. Integer keys accept hex
// forms: "$F" gives 15, and "SSL=0x0" gives 0, which reads as false.
TEST(Settings, ReadsEveryKeyWithoutRegardToCase) {
  TempDir dir;
  WriteFile(dir / "m.ini",
            "[email]\r\nfrom = loja@example.com\r\nFROMNAME=Loja \"A\"\r\nHost=127.0.0.1\r\n"
            "Port=2525\r\nUser=loja\r\nPass=segredo\r\nBodyFile=X:\\corpo.txt\r\n"
            "Attach=a.pdf;b.png\r\nSubject=Boleto - 0\r\nTLS=1\r\nSSL=0x0\r\n"
            "DefaultCharset=$F\r\nIdeCharset=27\r\nVerifyCert=0\r\nCertCAFile=/etc/ca.pem\r\n");
  const auto s = ReadSettings(dir / "m.ini");
  ASSERT_TRUE(s) << s.error().message;
  EXPECT_EQ(s->From, "loja@example.com");
  EXPECT_EQ(s->FromName, "Loja \"A\"");
  EXPECT_EQ(s->Host, "127.0.0.1");
  EXPECT_EQ(s->Port, "2525");
  EXPECT_EQ(s->User, "loja");
  EXPECT_EQ(s->Pass, "segredo");
  EXPECT_EQ(s->BodyFile, "X:\\corpo.txt");
  EXPECT_EQ(s->Attach, "a.pdf;b.png");
  EXPECT_EQ(s->Subject, "Boleto - 0");
  EXPECT_TRUE(s->TLS);
  EXPECT_FALSE(s->SSL);
  EXPECT_EQ(s->DefaultCharset, 15);
  EXPECT_EQ(s->IdeCharset, 27);
  EXPECT_FALSE(s->VerifyCert);
  EXPECT_EQ(s->CertCAFile, "/etc/ca.pem");
}

// Every OAuth2 key lands in one map under a fixed spelling, whatever its case in the file.
// "OAuth2Scope=" has an empty value and is absent from the expected map. A missing file gives an
// empty map.
TEST(Settings, KeepsTheOAuth2KeysForTheSendingSide) {
  TempDir dir;
  WriteFile(dir / "m.ini",
            "[Email]\r\nauth = oauth2\r\nOAUTH2PROVIDER=microsoft\r\nOAuth2Tenant=loja.example\r\n"
            "OAuth2ClientId=c-1\r\nOAuth2TokenFile=kurnomail.token\r\nOAuth2Scope=\r\n");
  const auto s = ReadSettings(dir / "m.ini");
  ASSERT_TRUE(s) << s.error().message;
  const std::map<std::string, std::string> expected = {{"Auth", "oauth2"},
                                                       {"OAuth2Provider", "microsoft"},
                                                       {"OAuth2Tenant", "loja.example"},
                                                       {"OAuth2ClientId", "c-1"},
                                                       {"OAuth2TokenFile", "kurnomail.token"}};
  EXPECT_EQ(s->OAuth2, expected);
  EXPECT_TRUE(ReadSettings(dir / "nao-existe.ini")->OAuth2.empty());
}

// One row per INI line. tls and defaultCharset are the two fields checked after that single line
// is read.
struct ValueCase {
  const char* name;
  const char* line;  // one line of section [Email]
  bool tls;
  int32_t defaultCharset;
};
// Gives the row its name in gtest's output instead of a byte dump of the struct.
void PrintTo(const ValueCase& c, std::ostream* os) {
  *os << c.name;
}

class SettingsValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(SettingsValueTest, Reads) {
  TempDir dir;
  // Lines end in a bare LF here, against CR LF in the tests above, so both endings are covered.
  WriteFile(dir / "v.ini", std::string("[Email]\n") + GetParam().line + "\n");
  const auto s = ReadSettings(dir / "v.ini");
  ASSERT_TRUE(s) << s.error().message;
  EXPECT_EQ(s->TLS, GetParam().tls);
  EXPECT_EQ(s->DefaultCharset, GetParam().defaultCharset);
}

// TLS is true for any non-zero integer (1 and -1) and false for zero in any notation. A value that
// is not an integer, such as "yes" or "utf8", leaves the default, 27 for the charset. "0x1B" and
// "$0F" are hex: 27 and 15.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsValueTest,
    ::testing::Values(ValueCase{"TlsOne", "TLS=1", true, 27},
                      ValueCase{"TlsWord", "TLS=yes", false, 27},
                      ValueCase{"TlsMinus", "TLS=-1", true, 27},
                      ValueCase{"TlsZeroHex", "TLS=$0", false, 27},
                      ValueCase{"CharsetHex", "DefaultCharset=0x1B", false, 27},
                      ValueCase{"CharsetDollar", "DefaultCharset=$0F", false, 15},
                      ValueCase{"CharsetWord", "DefaultCharset=utf8", false, 27},
                      // Read as written; whether it can be used is decided at send time.
                      ValueCase{"CharsetOutOfRange", "DefaultCharset=300", false, 300},
                      ValueCase{"CharsetNegative", "DefaultCharset=-1", false, -1}));

// Each "é" is two bytes in UTF-8, so 3000 of them make 6000 bytes. The cut keeps 2047 characters,
// which is 4094 bytes, and splits none. The file opens with the three-byte mark the body-file test
// calls a UTF-8 mark. The Port line after the long one must still be read.
TEST(Settings, TextsAreCutAt2047Characters) {
  TempDir dir;
  std::string subject;
  for (int i = 0; i < 3000; ++i) subject += "é";
  WriteFile(dir / "h.ini", "\xEF\xBB\xBF[Email]\nSubject=" + subject + "\nPort=25\n");
  const auto s = ReadSettings(dir / "h.ini");
  ASSERT_TRUE(s) << s.error().message;
  EXPECT_EQ(s->Subject, subject.substr(0, 2047 * 2));
  EXPECT_EQ(s->Port, "25");
}

// 131 is odd, so (i * 131 + 7) % 256 passes through every byte value once per 256 steps, and 4096
// steps make 16 rounds. The Host line stands before any section and Port=1 sits under [Other], so
// neither reaches the [Email] settings.
TEST(Settings, GarbageAndKeysWithoutSectionGiveDefaults) {
  TempDir dir;
  std::string garbage = "Host=evil.example.com\n";
  for (int i = 0; i < 4096; ++i) garbage.push_back(static_cast<char>((i * 131 + 7) % 256));
  garbage += "\n[Other]\nPort=1\n";
  WriteFile(dir / "g.ini", garbage);
  const auto s = ReadSettings(dir / "g.ini");
  ASSERT_TRUE(s) << s.error().message;
  EXPECT_EQ(s->Host, "smtp.example.com");
  EXPECT_EQ(s->Port, "587");
}

// A file that exists but cannot be read fails outright, unlike a missing file, which yields the
// defaults.
TEST(Settings, AFileThatCannotBeReadIsAnError) {
  TempDir dir;
  // A folder where the file should be: there, but not readable as a file.
  std::filesystem::create_directory(dir / "pasta.ini");
  const auto s = ReadSettings(dir / "pasta.ini");
  EXPECT_FALSE(s);
}

// An environment of our own, so no test depends on the real one.
EnvLookup FakeEnv(std::map<std::string, std::string> vars) {
  // The map is captured by value, so the lookup stays valid after FakeEnv returns. An unknown name
  // gives nullopt, as an unset variable would.
  return [vars](const std::string& name) -> std::optional<std::string> {
    const auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

// local is the path Resolve must return, written with "/" and made native by Native().
struct ResolveCase {
  const char* path;
  std::optional<std::string> local;
};
void PrintTo(const ResolveCase& c, std::ostream* os) {
  *os << '"' << c.path << '"';
}

class DriveResolveTest : public ::testing::TestWithParam<ResolveCase> {};

// The table's local paths are written with "/"; what a drive path adds to
// the mapped folder is joined with the system's own separator.
std::optional<std::string> Native(const ResolveCase& c) {
  // Rows without a drive letter, such as "relativo.pdf" or "1:\a", expect the input back
  // untouched.
  if (!c.local || !HasDriveLetter(c.path)) return c.local;
  std::string s = *c.local;
  // The mapped folder's prefix is kept as written: "/srv/erp" is 8 characters and "/c" is 2. So in
  // "/srv/erp/a/b" only the separators from index 8 on, in "/a/b", are rewritten.
  const size_t folder = s.rfind("/srv/erp", 0) == 0 ? 8 : 2;
  for (size_t i = folder; i < s.size(); ++i) {
    if (s[i] == '/') s[i] = sys::PathSeparator();
  }
  return s;
}

TEST_P(DriveResolveTest, Maps) {
  // X's folder ends with "/" and C's does not. The rows expect exactly one separator either way,
  // as in "/srv/erp/a/b" and "/c/img/logo.png".
  const TDrives drives(FakeEnv({{"KURNO_DRIVE_X", "/srv/erp/"}, {"KURNO_DRIVE_C", "/c"}}));
  EXPECT_EQ(drives.Resolve(GetParam().path), Native(GetParam()));
}

// Drive letters match in any case and "." parts vanish. A ".." stops at the drive's folder, so
// X:\..\..\etc\passwd stays under /srv/erp. A trailing backslash keeps a trailing "/".
INSTANTIATE_TEST_SUITE_P(
    Cases, DriveResolveTest,
    ::testing::Values(ResolveCase{R"(X:\Sistemas\Cadastro\MAILPED.ini)",
                                  "/srv/erp/Sistemas/Cadastro/MAILPED.ini"},
                      ResolveCase{R"(x:\a\b)", "/srv/erp/a/b"}, ResolveCase{R"(X:\)", "/srv/erp/"},
                      ResolveCase{R"(X:\a\.\b\)", "/srv/erp/a/b/"},
                      // Never above the drive's folder.
                      ResolveCase{R"(X:\..\..\etc\passwd)", "/srv/erp/etc/passwd"},
                      ResolveCase{R"(X:\a\..\..\b)", "/srv/erp/b"},
                      ResolveCase{R"(C:\img\logo.png)", "/c/img/logo.png"},
                      // Paths without a drive stay as they are.
                      ResolveCase{"/tmp/a.pdf", "/tmp/a.pdf"},
                      ResolveCase{"relativo.pdf", "relativo.pdf"}, ResolveCase{"1:\\a", "1:\\a"}));

// Exists needs both a variable for the letter and a folder at its value; Y's variable names a path
// that is not there. The letter is case-insensitive, and '/' is no drive.
TEST(Drives, ExistsOnlyWhenTheFolderIsThere) {
  TempDir dir;
  const TDrives drives(FakeEnv({{"KURNO_DRIVE_X", dir.path().string()},
                                {"KURNO_DRIVE_Y", (dir / "nao-existe")}}));
  EXPECT_TRUE(drives.Exists('X'));
  EXPECT_TRUE(drives.Exists('x'));
  EXPECT_FALSE(drives.Exists('Y'));
  EXPECT_FALSE(drives.Exists('/'));
}

}  // namespace
}  // namespace kurno::kurnomail
