/*
 * Splits a batch line into fields at "|" and takes the first three as label, recipient and
 * attachments; quoted fields may hold "|" and write a quote as two, and a closing quote ends the
 * field even when text follows it.
 */
#include "mail/app/batch_list.h"

namespace kurno::kurnomail {

std::vector<std::string> SplitBatchLine(std::string_view line) {
  std::vector<std::string> fields;
  size_t i = 0;
  while (i < line.size()) {
    std::string field;
    if (line[i] == '"') {
      ++i;
      while (i < line.size()) {
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            field.push_back('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field.push_back(line[i++]);
      }
    } else {
      while (i < line.size() && line[i] != '|') field.push_back(line[i++]);
    }
    fields.push_back(std::move(field));
    if (i < line.size() && line[i] == '|') {
      ++i;
      // A final "|" would otherwise end the loop with no field after it: "a|b|" gives "a", "b" and
      // an empty third field.
      if (i == line.size()) fields.emplace_back();
    }
  }
  return fields;
}

std::optional<TBatchEntry> ParseBatchLine(std::string_view line) {
  auto fields = SplitBatchLine(line);
  if (fields.size() < 3) return std::nullopt;
  return TBatchEntry{std::move(fields[0]), std::move(fields[1]), std::move(fields[2])};
}

}  // namespace kurno::kurnomail
