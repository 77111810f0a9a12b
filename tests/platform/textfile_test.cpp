/*
 * Checks the text-file layer. SplitLines breaks lines at CR, LF and CRLF. Decode chooses UTF-8 or
 * UTF-16 by byte order mark, and uses the ANSI code page when there is no mark. WriteAnsi replaces
 * a file whole. Failures surface as a thrown KurnoError with a kind or, from LoadLines and
 * SaveAnsi, as a returned error whose message starts with "Cannot open file" or "Cannot create
 * file".
 */
#include "platform/textfile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/codepage.h"
#include "platform/errors.h"
#include "support/process.h"

namespace kurno::textfile {
namespace {

using Lines = std::vector<std::string>;

TEST(TextFile, SplitLines) {
  struct Case {
    std::string text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\n\r", {"a", ""}},  // LF then a lone CR: two breaks
      {"\r\n\r\n", {"", ""}},
      {"a\r\n\r\n", {"a", ""}},
      {std::string("x\0y\n", 4), {std::string("x\0y", 3)}},
  };
  // CRLF counts as one break. LF followed by a lone CR counts as two. A break at the very end adds
  // no empty last line, and NUL bytes stay inside their line.
  for (const auto& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
}

TEST(TextFile, DecodeByByteOrderMark) {
  codepage::OverrideAnsi(1252);
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {"\xEF\xBB\xBF"
       "ação",
       "ação"},
      {std::string("\xFF\xFE"
                   "a\0\xE7\0",
                   6),
       "aç"},
      {std::string("\xFE\xFF\0a\0\xE7", 6), "aç"},
      {"a\xE7\xE3o", "ação"},  // no mark: the ANSI code page
      {"\xEF\xBB\xBF"
       "a\xE7",
       "a\xEF\xBF\xBD"},
      {std::string("\xFF\xFE"
                   "a",
                   3),
       "\xEF\xBF\xBD"},
      {"\xEF\xBB", "\xC3\xAF\xC2\xBB"},  // half a mark is ANSI text
  };
  // Malformed input after a mark becomes the replacement character. Half a UTF-8 mark is decoded
  // as ANSI, so each of its two bytes turns into a two-byte character.
  for (const auto& c : cases) EXPECT_EQ(Decode(c.bytes), c.text);
  codepage::OverrideAnsi(0);
}

TEST(TextFile, WriteAnsiReplacesWholeAndLeavesNoTemporary) {
  testing::TempDir dir;
  const std::string path = dir / "out.ret";
  // The older content is longer, so a tail of it would show if the file were overwritten in place
  // rather than replaced.
  testing::WriteFile(path, "an older and much longer content\r\n");
  WriteAnsi(path, "ação\r\n");
  EXPECT_EQ(testing::ReadFile(path), "a\xE7\xE3o\r\n");
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  // One entry means no temporary was left beside the file.
  EXPECT_EQ(entries, 1);
}

TEST(TextFile, FailuresAreErrorsWithTheirKind) {
  testing::TempDir dir;
  // Returns the kind of a thrown KurnoError, or "none" when nothing is thrown. Other exception
  // types are not caught.
  auto kindOf = [](auto&& f) -> std::string {
    try {
      f();
    } catch (const KurnoError& e) {
      return e.kind();
    }
    return "none";
  };
  EXPECT_EQ(kindOf([&] { ReadLines(dir / "missing.txt"); }), "EFOpenError");
  EXPECT_EQ(kindOf([&] { ReadLines(dir.path().string()); }), "EFOpenError");
  // An empty name is an open error, like a missing file.
  EXPECT_EQ(kindOf([&] { ReadLines(""); }), "EFOpenError");
  EXPECT_EQ(kindOf([&] { WriteAnsi(dir / "no/such/folder.ret", "x"); }), "EFCreateError");
  EXPECT_EQ(kindOf([&] { WriteAnsi(dir.path().string(), "x"); }), "EFCreateError");
}

// The forms that return the error: its kind, and the message the runner
// reports as it is.
TEST(TextFile, LoadAndSaveReturnTheErrorWithItsMessage) {
  testing::TempDir dir;
  struct Case {
    std::string path;
    ErrorKind kind;
    std::string cause;  // empty: the system's text, which differs between systems
  } cases[] = {
      {dir / "missing.txt", ErrorKind::kNotFound, ""},
      {dir.path().string(), ErrorKind::kInvalidInput, ""},
      {"", ErrorKind::kInvalidInput, "The file name is empty."},
  };
  for (const Case& c : cases) {
    const auto lines = LoadLines(c.path);
    ASSERT_FALSE(lines) << c.path;
    EXPECT_EQ(lines.error().kind, c.kind) << c.path;
    const std::string start = "Cannot open file \"" + c.path + "\". ";
    EXPECT_EQ(lines.error().message.substr(0, start.size()), start);
    // Something must follow the fixed prefix: the cause.
    EXPECT_GT(lines.error().message.size(), start.size());
    if (!c.cause.empty()) {
      EXPECT_EQ(lines.error().message, start + c.cause);
    }
  }
  const Status saved = SaveAnsi(dir / "no/such/folder.ret", "x");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().kind, ErrorKind::kNotFound);
  const std::string start = "Cannot create file \"" + (dir / "no/such/folder.ret") + "\". ";
  EXPECT_EQ(saved.error().message.substr(0, start.size()), start);
  ASSERT_TRUE(SaveAnsi(dir / "ok.ret", "a\r\nb\r\n"));
  // A round trip: the CRLF line ends that SaveAnsi wrote are split back into two lines.
  EXPECT_EQ(LoadLines(dir / "ok.ret").value(), (Lines{"a", "b"}));
}

}  // namespace
}  // namespace kurno::textfile
