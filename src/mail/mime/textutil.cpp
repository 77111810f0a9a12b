#include "mail/mime/textutil.h"

#include <algorithm>

#include "platform/ascii.h"

namespace kurno::mime {

std::string QuoteText(std::string_view text, char q) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back(q);
  for (char c : text) {
    out.push_back(c);
    if (c == q) out.push_back(q);
  }
  out.push_back(q);
  return out;
}

size_t FindLastBefore(std::string_view sub, std::string_view text, size_t p) {
  if (sub.empty() || p < sub.size() || text.size() < sub.size()) return 0;
  // The last 0-based start whose occurrence ends at or before position p.
  const size_t lastStart = std::min(p - sub.size(), text.size() - sub.size());
  const size_t found = text.rfind(sub, lastStart);
  return found == std::string_view::npos ? 0 : found + 1;
}

std::string_view TextBefore(std::string_view text, std::string_view d) {
  const size_t at = text.find(d);
  return at == std::string_view::npos ? text : text.substr(0, at);
}

std::string_view TextAfter(std::string_view text, std::string_view d) {
  const size_t at = text.find(d);
  return at == std::string_view::npos ? text : text.substr(at + d.size());
}

namespace {

// The position of the first `c` outside quoted strings (a backslash inside
// quotes escapes the next character), or npos.
size_t FindOutsideQuotes(std::string_view s, char c) {
  bool quoted = false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (quoted && s[i] == '\\') {
      ++i;
    } else if (s[i] == '"') {
      quoted = !quoted;
    } else if (!quoted && s[i] == c) {
      return i;
    }
  }
  return std::string_view::npos;
}

// The quoted string that starts at `open` (a double quote): its content with
// the escapes undone, and in `end` the position after its closing quote (the
// end of the text when it is not closed).
std::string UnquoteAt(std::string_view s, size_t open, size_t& end) {
  std::string out;
  size_t i = open + 1;
  for (; i < s.size() && s[i] != '"'; ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) ++i;
    out.push_back(s[i]);
  }
  end = i < s.size() ? i + 1 : i;
  return out;
}

}  // namespace

std::string ExtractEmailAddress(std::string_view text) {
  const size_t lt = FindOutsideQuotes(text, '<');
  const std::string_view after =
      lt == std::string_view::npos ? TextAfter(text, "<") : text.substr(lt + 1);
  return std::string(ascii::Trim(TextBefore(after, ">")));
}

std::string ExtractEmailName(std::string_view text) {
  const std::string_view s = ascii::Trim(text);
  if (const size_t lt = FindOutsideQuotes(s, '<'); lt != std::string_view::npos) {
    const std::string_view phrase = ascii::Trim(s.substr(0, lt));
    if (!phrase.empty() && phrase.front() == '"') {
      size_t end = 0;
      std::string name = UnquoteAt(phrase, 0, end);
      if (end == phrase.size()) return std::string(ascii::Trim(name));
    }
    return std::string(phrase);
  }
  if (const size_t q = s.find('"'); q != std::string_view::npos) {
    size_t end = 0;
    return std::string(ascii::Trim(UnquoteAt(s, q, end)));
  }
  if (const size_t po = s.find('('); po != std::string_view::npos) {
    const size_t pc = s.find(')', po + 1);
    return std::string(ascii::Trim(
        s.substr(po + 1, pc == std::string_view::npos ? std::string_view::npos : pc - po - 1)));
  }
  return {};
}

}  // namespace kurno::mime
