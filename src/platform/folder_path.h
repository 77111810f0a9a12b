#pragma once
#include <string>
#include <string_view>
#include <utility>

#include "platform/result.h"

// What the shared folder search (folder_search.cpp) asks of each platform.
namespace kurno::folder::detail {

// The folder and the last component of a path, split at this platform's
// separators ("." when the path has no folder).
std::pair<std::string, std::string> SplitPath(std::string_view path);

// The error of a name that its folder does not hold.
Error NoSuchFile();

}  // namespace kurno::folder::detail
