/*
 * Reads back what the tests check in messages the SMTP server saved: envelope recipients by text
 * search in the JSON record, and header names and values through one pass that unfolds the header
 * block.
 */
#include "mail_server.h"

#include "platform/ascii.h"

namespace kurno::kurnomail::testing {
namespace {

// The header block's fields, each unfolded to one line.
std::vector<std::string> HeaderFields(const std::string& eml) {
  std::vector<std::string> fields;
  size_t pos = 0;
  while (pos < eml.size()) {
    size_t end = eml.find("\r\n", pos);
    if (end == std::string::npos) end = eml.size();
    const std::string line = eml.substr(pos, end - pos);
    pos = end + 2;
    // An empty line ends the header block, so body lines never count as fields.
    if (line.empty()) break;
    // A line starting with a blank continues the previous field and is joined on with its blank
    // kept.
    if ((line[0] == ' ' || line[0] == '\t') && !fields.empty()) {
      fields.back() += line;
    } else {
      fields.push_back(line);
    }
  }
  return fields;
}

}  // namespace

std::vector<std::string> EnvelopeRecipients(const test::SavedMessage& m) {
  std::vector<std::string> out;
  const size_t rcpt = m.json.find("\"rcptTo\":[");
  if (rcpt == std::string::npos) return out;
  const size_t end = m.json.find(']', rcpt);
  const std::string key = "\"address\":\"";
  // Address keys after the array's closing bracket belong elsewhere in the record and are not
  // counted.
  for (size_t at = m.json.find(key, rcpt); at != std::string::npos && at < end;
       at = m.json.find(key, at + 1)) {
    const size_t start = at + key.size();
    out.push_back(m.json.substr(start, m.json.find('"', start) - start));
  }
  return out;
}

std::vector<std::string> HeaderNames(const std::string& eml) {
  std::vector<std::string> names;
  for (const auto& f : HeaderFields(eml)) names.push_back(f.substr(0, f.find(':')));
  return names;
}

std::string HeaderValue(const std::string& eml, const std::string& name) {
  for (const auto& f : HeaderFields(eml)) {
    const size_t colon = f.find(':');
    if (colon != std::string::npos && ascii::EqualsNoCase(f.substr(0, colon), name)) {
      return std::string(ascii::Trim(f.substr(colon + 1)));
    }
  }
  return {};
}

}  // namespace kurno::kurnomail::testing
