#pragma once
#include <string>
#include <vector>

// What a program does first, the same way on every platform.
namespace kurno {

// The program's arguments in UTF-8, the program's name first. Where the
// system hands arguments over in another form (UTF-16 on Windows), they are
// taken from there, so that no character is lost to the ANSI code page.
// Also puts standard error into binary mode where the system would
// otherwise rewrite line ends: the programs write their own "\r\n".
std::vector<std::string> StartProgram(int argc, char** argv);

}  // namespace kurno
