#pragma once
#include <optional>
#include <string>

// What KurnoMail's controller asks of the system, one file per platform
// behind this header: the environment, the drive letters, the path
// separator, and the console the unattended run writes its log to.
namespace kurno::kurnomail::sys {

// An environment variable in UTF-8; nullopt when it is unset.
std::optional<std::string> EnvironmentVariable(const std::string& name);

// The root of drive `letter` (upper case) when the system has that drive:
// "X:\" on Windows; POSIX has no drive letters and always says nullopt.
std::optional<std::string> DriveRoot(char letter);

// The separator of the local paths a drive letter resolves to.
char PathSeparator();

// While one lives, a console that standard output is attached to shows
// the program's UTF-8 as UTF-8; output to a file or a pipe is unchanged.
class ConsoleUtf8 {
 public:
  ConsoleUtf8();
  ~ConsoleUtf8();
  ConsoleUtf8(const ConsoleUtf8&) = delete;
  ConsoleUtf8& operator=(const ConsoleUtf8&) = delete;

 private:
  unsigned previous_ = 0;  // the code page to put back; 0: nothing changed
};

}  // namespace kurno::kurnomail::sys
