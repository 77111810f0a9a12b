#pragma once
#include <string>
#include <string_view>
#include <vector>

// A command line split into arguments as Windows programs split theirs (the
// C run time's rules), so that a line built for the system's simple program
// start reaches the started program with the same arguments on every
// platform.
namespace kurno::cmdline {

// The program name ends at the first blank outside double quotes; quotes
// in it group and are removed, and backslashes are plain characters. In the
// arguments after it, blanks (space, tab) separate; double quotes group and
// are removed; 2n backslashes before a quote give n backslashes and the quote
// groups, 2n+1 give n backslashes and a literal quote; backslashes not
// followed by a quote are plain; inside quotes, "" gives a literal quote.
// A line of only blanks has no arguments.
std::vector<std::string> Split(std::string_view line);

}  // namespace kurno::cmdline
