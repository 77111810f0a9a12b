#pragma once
#include <string>

namespace kurno::win32 {

// Twelve hex digits from the system's random source (rand_s), for the name
// of a temporary file written beside its target ("<target>.~<suffix>").
std::wstring RandomSuffix();

}  // namespace kurno::win32
