#pragma once
#include <string>
#include <string_view>
#include <vector>

// The list of file masks a host passes in one argument, read as the host's
// delimited-text lists are read: "/" separates masks; blanks and control
// characters separate too and are skipped around masks, unless a mask is
// enclosed in double quotes (inside which "" stands for one quote and an
// unclosed quote runs to the end of the text); two "/" in a row or a "/" at
// the end give an empty mask. The text ends at a NUL character, as the
// host's strings do.
namespace kurno::masks {

std::vector<std::string> SplitMasks(std::string_view text);

}  // namespace kurno::masks
