// kurnomail.exe has no console of its own (it is a program of the window
// subsystem): started from a console with nothing redirected, its text must
// still reach that console, accented letters included.
#include <gtest/gtest.h>
#include <windows.h>

#include <sstream>

#include "mail/app/startup.h"
#include "platform/win32/wide.h"
#include "win32_support.h"

namespace kurno::kurnomail::win32test {
namespace {

// The console's rows as text, blanks at the ends of rows dropped.
std::vector<std::string> ConsoleRows(HANDLE console, SHORT width, SHORT rows) {
  std::vector<std::string> out;
  std::wstring row(static_cast<size_t>(width), L' ');
  for (SHORT y = 0; y < rows; ++y) {
    DWORD read = 0;
    ReadConsoleOutputCharacterW(console, row.data(), static_cast<DWORD>(width), COORD{0, y}, &read);
    std::wstring text = row.substr(0, read);
    text.erase(text.find_last_not_of(L' ') + 1);
    out.push_back(kurno::win32::Narrow(text));
  }
  return out;
}

std::string Joined(const std::vector<std::string>& rows) {
  std::string out;
  for (const auto& r : rows) {
    if (!r.empty()) out += r + "\n";
  }
  return out;
}

TEST(ConsoleWin32Test, HelpReachesTheCallersConsole) {
  // A console of this test's own, wide enough that no line wraps, and no
  // standard handle to pass on: the program has to attach to the console.
  FreeConsole();
  ASSERT_TRUE(AllocConsole());
  HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(console, INVALID_HANDLE_VALUE);
  // Under wine the console can be written to only when there is a display
  // driver (X, or wine's null driver).
  DWORD written = 0;
  ASSERT_TRUE(WriteConsoleW(console, L"\r\n", 2, &written, nullptr))
      << "no console to write to: run the Windows tests under xvfb-run or wine's null driver";
  constexpr SHORT kWidth = 160, kRows = 60;
  SetConsoleScreenBufferSize(console, COORD{kWidth, kRows});
  SetStdHandle(STD_INPUT_HANDLE, nullptr);
  SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
  SetStdHandle(STD_ERROR_HANDLE, nullptr);

  std::wstring line = L"\"" + kurno::win32::Widen(KurnomailExe()) + L"\" --help";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  const std::wstring exe = kurno::win32::Widen(KurnomailExe());
  ASSERT_TRUE(CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &si, &pi));
  ASSERT_EQ(WaitForSingleObject(pi.hProcess, 120000), WAIT_OBJECT_0);
  DWORD code = 99;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_EQ(code, 0u);

  const std::vector<std::string> shown = ConsoleRows(console, kWidth, kRows);
  std::istringstream usage{std::string(UsageText())};
  std::string expected;
  size_t row = 0;
  // Every line of the usage, in order, on the rows of the console.
  while (std::getline(usage, expected)) {
    while (row < shown.size() && shown[row] != expected) ++row;
    ASSERT_LT(row, shown.size()) << "not on the console: " << expected << "\nthe console:\n"
                                 << Joined(shown);
    ++row;
  }
  CloseHandle(console);
}

}  // namespace
}  // namespace kurno::kurnomail::win32test
