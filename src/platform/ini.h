#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/result.h"

// INI profile files read and written as the Windows profile functions do:
// section and key names match without regard to case, a missing file,
// section or key gives the default, values are trimmed of blanks and tabs and
// lose one pair of enclosing quotes, and a write changes one line (or adds
// one) and leaves every other byte of the file as it was.
namespace kurno::ini {

// The value of `key` in `section`, or `def` when there is none or the file
// is missing. A file that is there but cannot be read is an error, not an
// empty profile: a setting must never be silently replaced by its default.
Result<std::string> ReadString(const std::string& path, std::string_view section,
                               std::string_view key, std::string_view def);

// The keys and values of a section, in file order (empty when missing).
Result<std::vector<std::pair<std::string, std::string>>> ReadSection(const std::string& path,
                                                                     std::string_view section);

// Sets `key` in `section`, creating the section or the file when missing.
// Fails when the file cannot be read or written, or when a name or the value
// holds a line break (which would change the file's structure), a key holds
// "=" or is empty, or a section name holds "]".
Status WriteString(const std::string& path, std::string_view section, std::string_view key,
                   std::string_view value);

// The same on text already in memory: `text` is UTF-8 for the readers; for
// the writer `bytes` are the file's bytes and the result the new bytes.
std::string GetString(std::string_view text, std::string_view section, std::string_view key,
                      std::string_view def);
std::vector<std::pair<std::string, std::string>> GetSection(std::string_view text,
                                                            std::string_view section);
Status SetString(std::string& bytes, std::string_view section, std::string_view key,
                 std::string_view value);

}  // namespace kurno::ini
