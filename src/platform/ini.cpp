#include "platform/ini.h"

#include "platform/codepage.h"
#include "platform/fs.h"
#include "platform/textfile.h"

namespace kurno::ini {
namespace {

bool Blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
  return s;
}

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// One line of the file: where it starts and ends (without its break) and
// where its break ends.
struct Line {
  size_t begin;
  size_t end;
  size_t next;
};

std::vector<Line> SplitLines(std::string_view s) {
  std::vector<Line> lines;
  size_t i = 0;
  while (i < s.size()) {
    size_t e = s.find_first_of("\r\n", i);
    if (e == std::string_view::npos) {
      lines.push_back({i, s.size(), s.size()});
      break;
    }
    size_t next = e + 1;
    if (s[e] == '\r' && next < s.size() && s[next] == '\n') ++next;
    lines.push_back({i, e, next});
    i = next;
  }
  return lines;
}

// A parsed line: a section header, a key line, or anything else.
struct Parsed {
  enum Kind { kOther, kSection, kKey } kind = kOther;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // key lines: the raw text after "="
  size_t valueOffset = 0;  // key lines: offset of that text within the line
};

Parsed Parse(std::string_view line) {
  Parsed p;
  const std::string_view t = TrimBlanks(line);
  if (t.empty()) return p;
  if (t.front() == '[') {
    const size_t close = t.find(']');
    p.kind = Parsed::kSection;
    p.name = TrimBlanks(t.substr(1, close == std::string_view::npos ? t.size() - 1 : close - 1));
    return p;
  }
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return p;
  p.kind = Parsed::kKey;
  p.name = TrimBlanks(line.substr(0, eq));
  p.value = line.substr(eq + 1);
  p.valueOffset = eq + 1;
  return p;
}

// Blanks and tabs go from both ends, then one pair of matching quotes.
std::string CleanValue(std::string_view raw) {
  std::string_view v = TrimBlanks(raw);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  return std::string(v);
}

// Walks the lines of `section` (the first section of that name) and calls
// `f(parsed, line)` for each key line; stops when f returns true.
template <typename F>
void ForEachKey(std::string_view text, std::string_view section, F&& f) {
  bool inside = false;
  bool seen = false;
  for (const Line& l : SplitLines(text)) {
    const std::string_view line = text.substr(l.begin, l.end - l.begin);
    const Parsed p = Parse(line);
    if (p.kind == Parsed::kSection) {
      if (inside) return;
      inside = !seen && SameName(p.name, section);
      seen = seen || inside;
    } else if (inside && p.kind == Parsed::kKey && f(p, line)) {
      return;
    }
  }
}

bool HasBreak(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

// The line break the file already uses; CR LF for a new file.
std::string_view BreakOf(std::string_view s) {
  const size_t e = s.find_first_of("\r\n");
  if (e == std::string_view::npos) return "\r\n";
  if (s[e] == '\n') return "\n";
  return (e + 1 < s.size() && s[e + 1] == '\n') ? "\r\n" : "\r";
}

// Edits text in the file's own encoding (ANSI or UTF-8, names and value
// already converted to it).
void Edit(std::string& s, std::string_view section, std::string_view key, std::string_view value) {
  const std::string_view brk = BreakOf(s);
  const std::vector<Line> lines = SplitLines(s);
  bool inside = false;
  size_t insertAt = std::string::npos;  // after the section's last non-blank line
  for (const Line& l : lines) {
    const std::string_view line = std::string_view(s).substr(l.begin, l.end - l.begin);
    const Parsed p = Parse(line);
    if (p.kind == Parsed::kSection) {
      if (inside) break;
      if (insertAt == std::string::npos && SameName(p.name, section)) {
        inside = true;
        insertAt = l.end;
      }
      continue;
    }
    if (!inside) continue;
    if (p.kind == Parsed::kKey && SameName(p.name, key)) {
      // Keep the key as written and the blanks after "="; replace the rest.
      size_t from = l.begin + p.valueOffset;
      while (from < l.end && Blank(s[from])) ++from;
      s.replace(from, l.end - from, value);
      return;
    }
    if (!TrimBlanks(line).empty()) insertAt = l.end;
  }
  const std::string keyLine = std::string(key) + "=" + std::string(value);
  if (insertAt != std::string::npos) {
    // Right after the section's last non-blank line, before its break (or at
    // the very end of a file whose last line has none).
    s.insert(insertAt, std::string(brk) + keyLine);
    return;
  }
  if (!s.empty() && s.back() != '\n' && s.back() != '\r') s.append(brk);
  s.append("[").append(section).append("]").append(brk).append(keyLine).append(brk);
}

// UTF-8 to UTF-16 for files that came with a UTF-16 byte-order mark.
std::string Utf8ToUtf16(std::string_view utf8, bool bigEndian) {
  std::string out;
  auto put = [&](char16_t u) {
    const char hi = static_cast<char>(u >> 8);
    const char lo = static_cast<char>(u & 0xFF);
    if (bigEndian) {
      out.push_back(hi);
      out.push_back(lo);
    } else {
      out.push_back(lo);
      out.push_back(hi);
    }
  };
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp = codepage::NextCodePoint(utf8, i);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      put(static_cast<char16_t>(0xD800 + (cp >> 10)));
      put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      put(static_cast<char16_t>(cp));
    }
  }
  return out;
}

}  // namespace

std::string GetString(std::string_view text, std::string_view section, std::string_view key,
                      std::string_view def) {
  std::string found(def);
  ForEachKey(text, section, [&](const Parsed& p, std::string_view) {
    if (!SameName(p.name, key)) return false;
    found = CleanValue(p.value);
    return true;
  });
  return found;
}

std::vector<std::pair<std::string, std::string>> GetSection(std::string_view text,
                                                            std::string_view section) {
  std::vector<std::pair<std::string, std::string>> out;
  ForEachKey(text, section, [&](const Parsed& p, std::string_view) {
    out.emplace_back(std::string(p.name), CleanValue(p.value));
    return false;
  });
  return out;
}

Status SetString(std::string& bytes, std::string_view section, std::string_view key,
                 std::string_view value) {
  if (HasBreak(section) || HasBreak(key) || HasBreak(value)) {
    return Error{ErrorKind::kInvalidInput, "A profile name or value cannot hold a line break."};
  }
  if (key.find('=') != std::string_view::npos || TrimBlanks(key).empty()) {
    return Error{ErrorKind::kInvalidInput, "The key name \"" + std::string(key) + "\" is invalid."};
  }
  if (section.find(']') != std::string_view::npos) {
    return Error{ErrorKind::kInvalidInput,
                 "The section name \"" + std::string(section) + "\" is invalid."};
  }
  auto starts = [&](std::string_view bom) { return bytes.compare(0, bom.size(), bom) == 0; };
  if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
    const bool be = starts("\xFE\xFF");
    std::string text = textfile::Decode(bytes);
    Edit(text, section, key, value);
    bytes = std::string(be ? "\xFE\xFF" : "\xFF\xFE") + Utf8ToUtf16(text, be);
  } else if (starts("\xEF\xBB\xBF")) {
    std::string text = bytes.substr(3);
    Edit(text, section, key, value);
    bytes.resize(3);
    bytes += text;
  } else {
    Edit(bytes, codepage::Utf8ToAnsi(section), codepage::Utf8ToAnsi(key),
         codepage::Utf8ToAnsi(value));
  }
  return Success();
}

namespace {

// The file's bytes; a missing file is an empty profile.
Result<std::string> ProfileBytes(const std::string& path) {
  Result<std::string> bytes = textfile::LoadBytes(path);
  if (!bytes && bytes.error().kind == ErrorKind::kNotFound) return std::string();
  return bytes;
}

}  // namespace

Result<std::string> ReadString(const std::string& path, std::string_view section,
                               std::string_view key, std::string_view def) {
  Result<std::string> bytes = ProfileBytes(path);
  if (!bytes) return bytes.error();
  return GetString(textfile::Decode(*bytes), section, key, def);
}

Result<std::vector<std::pair<std::string, std::string>>> ReadSection(const std::string& path,
                                                                     std::string_view section) {
  Result<std::string> bytes = ProfileBytes(path);
  if (!bytes) return bytes.error();
  return GetSection(textfile::Decode(*bytes), section);
}

Status WriteString(const std::string& path, std::string_view section, std::string_view key,
                   std::string_view value) {
  Result<std::string> bytes = ProfileBytes(path);
  if (!bytes) return bytes.error();
  Status set = SetString(*bytes, section, key, value);
  if (!set) return set;
  Status written = fs::WriteWholeFileAtomic(path, *bytes);
  if (!written) {
    return Error{written.error().kind,
                 "Cannot create file \"" + path + "\". " + written.error().message};
  }
  return written;
}

}  // namespace kurno::ini
