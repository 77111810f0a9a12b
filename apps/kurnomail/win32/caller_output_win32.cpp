// The program is built for the window subsystem, so the system gives it no
// console. A caller that redirected standard output or error (a scheduled
// job writing a log file, a pipe) hands the handles over all the same; a
// caller in a console window gets the text in that console, by attaching
// to it.
#include <windows.h>

#include <iostream>
#include <streambuf>
#include <string>

#include "platform/win32/wide.h"
#include "program.h"

namespace kurno::kurnomail {
namespace {

// Writes UTF-8 text to a console as UTF-16, whatever the console's code
// page: a console would show the bytes of "ç" in UTF-8 as two wrong
// characters. A character split between two writes waits for its end.
class TConsoleBuf : public std::streambuf {
 public:
  explicit TConsoleBuf(HANDLE console) : console_(console) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    pending_ += traits_type::to_char_type(c);
    if (c == '\n') Write();
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<size_t>(n));
    if (pending_.find('\n') != std::string::npos) Write();
    return n;
  }
  int sync() override {
    Write();
    return 0;
  }

 private:
  void Write() {
    // Keep an unfinished UTF-8 sequence at the end for the next write.
    size_t end = pending_.size();
    size_t back = 0;
    while (back < 4 && back < end &&
           (static_cast<unsigned char>(pending_[end - 1 - back]) & 0xC0) == 0x80) {
      ++back;
    }
    if (back < end) {
      const auto lead = static_cast<unsigned char>(pending_[end - 1 - back]);
      const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      if (need > back + 1 && need <= 4) end -= back + 1;
    }
    const std::wstring text = win32::Widen(std::string_view(pending_).substr(0, end));
    pending_.erase(0, end);
    const wchar_t* p = text.data();
    size_t left = text.size();
    while (left > 0) {
      DWORD written = 0;
      const auto chunk = static_cast<DWORD>(left < 8192 ? left : 8192);
      if (!WriteConsoleW(console_, p, chunk, &written, nullptr) || written == 0) return;
      p += written;
      left -= written;
    }
  }

  HANDLE console_;
  std::string pending_;
};

bool Redirected(DWORD which) {
  const HANDLE h = GetStdHandle(which);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(h);
  return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR;
}

bool IsConsole(HANDLE h) {
  DWORD mode = 0;
  return GetConsoleMode(h, &mode) != 0;
}

}  // namespace

void ConnectCallerOutput() {
  const bool outRedirected = Redirected(STD_OUTPUT_HANDLE);
  const bool errRedirected = Redirected(STD_ERROR_HANDLE);
  HANDLE console = INVALID_HANDLE_VALUE;
  if (!outRedirected || !errRedirected) {
    // No console of the caller's (started from Explorer, say): the text has
    // nowhere to go, as with any program of the window subsystem.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) return;
    console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) return;
  }
  // Never destroyed: the standard streams flush into them at exit, after
  // every object of this program is gone.
  const auto connect = [&](std::ostream& stream, DWORD which, bool redirected) {
    const HANDLE h = redirected ? GetStdHandle(which) : console;
    // A handle the caller gave that is a console (the caller's own standard
    // handle passed on) is written as one; a file or a pipe takes the bytes
    // through the C run time.
    if (redirected && !IsConsole(h)) return;
    stream.flush();
    stream.rdbuf(new TConsoleBuf(h));
  };
  connect(std::cout, STD_OUTPUT_HANDLE, outRedirected);
  connect(std::cerr, STD_ERROR_HANDLE, errRedirected);
}

}  // namespace kurno::kurnomail
