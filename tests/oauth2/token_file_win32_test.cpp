// The token file on Windows: the token sealed for the current user (never
// in the clear), replaced whole, and refused with a clear text when it is
// missing, empty, not sealed, sealed for something else, damaged or not a
// file. Another Windows account cannot be made here; a blob sealed by this
// user without the token file's entropy, and a damaged blob, stand for one
// sealed elsewhere: the system refuses all three the same way.
#include <windows.h>
#include <dpapi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "mail/oauth2/token_file.h"
#include "support/process.h"

namespace kurno::oauth2 {
namespace {

using kurno::testing::ReadFile;
using kurno::testing::TempDir;
using kurno::testing::WriteFile;

size_t EntriesIn(const TempDir& dir) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir.path()),
                                           std::filesystem::directory_iterator()));
}

// `text` sealed by this user with `entropy` (none when empty).
std::string Seal(const std::string& text, const std::string& entropy) {
  DATA_BLOB in{static_cast<DWORD>(text.size()),
               reinterpret_cast<BYTE*>(const_cast<char*>(text.data()))};
  DATA_BLOB e{static_cast<DWORD>(entropy.size()),
              reinterpret_cast<BYTE*>(const_cast<char*>(entropy.data()))};
  DATA_BLOB out{};
  // Built before the tests run: a failure leaves the case's file empty,
  // which its test then reports.
  if (!CryptProtectData(&in, L"test", entropy.empty() ? nullptr : &e, nullptr, nullptr,
                        CRYPTPROTECT_UI_FORBIDDEN, &out)) {
    return {};
  }
  std::string sealed(reinterpret_cast<const char*>(out.pbData), out.cbData);
  LocalFree(out.pbData);
  return sealed;
}

TEST(TokenFileWin32, SealedNotInTheClearAndReadBack) {
  TempDir dir;
  const std::string path = dir / "token";
  const Status written = WriteTokenFile(path, "SECRET-rt-1.abc");
  ASSERT_TRUE(written.ok()) << written.error().message;
  const std::string bytes = ReadFile(path);
  EXPECT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.find("SECRET"), std::string::npos);
  auto back = ReadTokenFile(path);
  ASSERT_TRUE(back.ok()) << back.error().message;
  EXPECT_EQ(*back, "SECRET-rt-1.abc");
}

TEST(TokenFileWin32, RewriteReplacesTheFileWholeAndLeavesNoTemporary) {
  TempDir dir;
  const std::string path = dir / "token";
  ASSERT_TRUE(WriteTokenFile(path, "rt-old").ok());
  // What a write cut short by a crash leaves beside it is no obstacle.
  WriteFile(dir / "token.new", "half");
  const Status written = WriteTokenFile(path, "rt-new");
  ASSERT_TRUE(written.ok()) << written.error().message;
  EXPECT_EQ(*ReadTokenFile(path), "rt-new");
  EXPECT_EQ(EntriesIn(dir), 1u);
}

TEST(TokenFileWin32, ATokenThatIsNoTokenIsNotWritten) {
  TempDir dir;
  EXPECT_FALSE(WriteTokenFile(dir / "token", "two\nlines").ok());
  EXPECT_EQ(EntriesIn(dir), 0u);
}

struct BadFileCase {
  const char* name;
  enum { Bytes, Missing, Folder } kind;
  std::string bytes;
  ErrorKind error;
  std::string inMessage;
};
void PrintTo(const BadFileCase& c, std::ostream* os) {
  *os << c.name;
}

class BadTokenFileWin32 : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadTokenFileWin32, IsRefusedClearly) {
  const BadFileCase& k = GetParam();
  TempDir dir;
  const std::string path = dir / "token";
  if (k.kind == BadFileCase::Bytes) WriteFile(path, k.bytes);
  if (k.kind == BadFileCase::Folder) std::filesystem::create_directory(path);
  auto r = ReadTokenFile(path);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind, k.error) << r.error().message;
  EXPECT_NE(r.error().message.find(k.inMessage), std::string::npos) << r.error().message;
  EXPECT_NE(r.error().message.find(path), std::string::npos);
  EXPECT_EQ(r.error().message.find("SECRET"), std::string::npos);
}

const char* kEntropy = "KurnoMail OAuth2 refresh token";
const char* kNotOurs = "não pode ser aberto por este usuário";

std::string Damaged() {
  std::string blob = Seal("SECRET-rt", kEntropy);
  blob[blob.size() - 1] ^= 0x5a;  // in the blob's signature
  return blob;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadTokenFileWin32,
    ::testing::Values(
        BadFileCase{"missing", BadFileCase::Missing, "", ErrorKind::kNotFound, "--oauth2-login"},
        BadFileCase{"empty", BadFileCase::Bytes, "", ErrorKind::kInvalidInput, "vazio"},
        BadFileCase{"a token in the clear, as on Linux", BadFileCase::Bytes, "SECRET-rt\n",
                    ErrorKind::kAccess, kNotOurs},
        BadFileCase{"garbage", BadFileCase::Bytes, std::string("SECRET\0\x01\xff zz", 12),
                    ErrorKind::kAccess, kNotOurs},
        BadFileCase{"sealed without the token file's entropy", BadFileCase::Bytes,
                    Seal("SECRET-rt", ""), ErrorKind::kAccess, kNotOurs},
        BadFileCase{"sealed for another use", BadFileCase::Bytes,
                    Seal("SECRET-rt", "another program"), ErrorKind::kAccess, kNotOurs},
        BadFileCase{"damaged", BadFileCase::Bytes, Damaged(), ErrorKind::kAccess, kNotOurs},
        BadFileCase{"sealed, but not a token", BadFileCase::Bytes,
                    Seal("SECRET\r\nX: y", kEntropy), ErrorKind::kInvalidInput,
                    "não contém um token"},
        BadFileCase{"too large", BadFileCase::Bytes, std::string(20000, 'a'),
                    ErrorKind::kInvalidInput, "grande demais"},
        BadFileCase{"a folder", BadFileCase::Folder, "", ErrorKind::kInvalidInput,
                    "não é um arquivo comum"}),
    [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace kurno::oauth2
