#pragma once
#include <optional>
#include <string>

// What KurnoMail's controller asks of the system, one file per platform
// behind this header: the environment, the drive letters and the path
// separator.
namespace kurno::kurnomail::sys {

// An environment variable in UTF-8; nullopt when it is unset.
std::optional<std::string> EnvironmentVariable(const std::string& name);

// The root of drive `letter` (upper case) when the system has that drive:
// "X:\" on Windows; POSIX has no drive letters and always says nullopt.
std::optional<std::string> DriveRoot(char letter);

// The separator of the local paths a drive letter resolves to.
char PathSeparator();

}  // namespace kurno::kurnomail::sys
