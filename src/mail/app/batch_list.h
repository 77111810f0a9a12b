#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The batch list: one message per line, fields separated by "|" only
// (blanks belong to the field); a field may be enclosed in double quotes,
// two double quotes inside standing for one.
namespace kurno::kurnomail {

// The recipient that marks a customer without an address.
inline constexpr std::string_view kUndefinedRecipient = "***Indefinido***";

// The fields of one line. An empty line has none; a "|" at the very end
// adds an empty field; text after a closing quote up to the next "|" is a
// field of its own.
std::vector<std::string> SplitBatchLine(std::string_view line);

struct TBatchEntry {
  std::string label;        // field 0, for the log
  std::string recipient;    // field 1
  std::string attachments;  // field 2; fields after it are ignored
};

// The entry of a line, or nullopt when it has fewer than three fields.
std::optional<TBatchEntry> ParseBatchLine(std::string_view line);

}  // namespace kurno::kurnomail
