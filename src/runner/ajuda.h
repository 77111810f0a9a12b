#pragma once
#include <optional>
#include <string>
#include <vector>

namespace kurno {

// The text for "--help" (also "-h", "/?") or "--version" as the only
// argument, unless a file of that name exists: the host never passes these
// words, so a file of that name is still run as an instruction file.
std::optional<std::string> TextoDeAjuda(const std::vector<std::string>& args);

}  // namespace kurno
