#include "mail/mime/textutil.h"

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

std::string_view Trim(std::string_view text) {
  size_t b = 0;
  size_t e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return text.substr(b, e - b);
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  return UpperAscii(text.substr(0, prefix.size())) == UpperAscii(prefix);
}

std::string ExtractEmailAddress(std::string_view text) {
  return std::string(Trim(TextBefore(TextAfter(text, "<"), ">")));
}

std::string ExtractEmailName(std::string_view text) {
  const std::string_view s = Trim(text);
  std::string_view name;
  if (const size_t q1 = s.find('"'); q1 != std::string_view::npos) {
    const size_t q2 = s.find('"', q1 + 1);
    name = s.substr(q1 + 1, q2 == std::string_view::npos ? std::string_view::npos : q2 - q1 - 1);
  } else if (const size_t lt = s.find('<'); lt != std::string_view::npos) {
    name = s.substr(0, lt);
  } else if (const size_t po = s.find('('); po != std::string_view::npos) {
    const size_t pc = s.find(')', po + 1);
    name = s.substr(po + 1, pc == std::string_view::npos ? std::string_view::npos : pc - po - 1);
  }
  return std::string(Trim(name));
}

}  // namespace kurno::mime
