#include "mail/mailer/addresses.h"

#include "mail/mime/textutil.h"
#include "platform/ascii.h"

namespace kurno::mailer {
namespace {

// The delimiters an address text may use, in order of preference (not of
// position): a text holding ";" is split at ";" even when "," comes first.
constexpr char kDelimiters[] = {';', ',', '|'};

// One quoted piece from `i` (at its opening quote); `i` ends after the
// closing quote.
std::string QuotedPiece(std::string_view s, size_t& i) {
  std::string piece;
  ++i;
  while (i < s.size()) {
    if (s[i] == '"') {
      if (i + 1 < s.size() && s[i + 1] == '"') {
        piece += '"';
        i += 2;
        continue;
      }
      ++i;
      break;
    }
    piece += s[i++];
  }
  return piece;
}

}  // namespace

std::vector<std::string> SplitAddresses(std::string_view text) {
  const std::string_view s = ascii::Trim(text);
  char delimiter = 0;
  for (char d : kDelimiters) {
    if (s.find(d) != std::string_view::npos) {
      delimiter = d;
      break;
    }
  }
  if (delimiter == 0) return {std::string(s)};
  std::vector<std::string> pieces;
  size_t i = 0;
  while (true) {
    if (i < s.size() && s[i] == '"') {
      pieces.push_back(QuotedPiece(s, i));
      // What follows a closing quote up to the next delimiter is a piece of
      // its own.
      if (i < s.size() && s[i] != delimiter) {
        const size_t j = std::min(s.find(delimiter, i), s.size());
        pieces.emplace_back(s.substr(i, j - i));
        i = j;
      }
    } else {
      const size_t j = std::min(s.find(delimiter, i), s.size());
      pieces.emplace_back(s.substr(i, j - i));
      i = j;
    }
    if (i >= s.size()) break;
    ++i;  // the delimiter
    if (i == s.size()) {
      pieces.emplace_back();
      break;
    }
  }
  return pieces;
}

std::string NamedEntry(std::string_view name, std::string_view address) {
  std::string entry = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') entry += '\\';
    entry += c;
  }
  entry += "\" <";
  entry += address;
  entry += '>';
  return entry;
}

std::string DelimitedText(const std::vector<std::string>& entries) {
  std::string out;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) out += ';';
    const std::string& e = entries[i];
    if (e.find_first_of(std::string_view("\";\0", 3)) == std::string::npos) {
      out += e;
    } else {
      out += mime::QuoteText(e, '"');
    }
  }
  return out;
}

std::string BareAddress(std::string_view entry) {
  return mime::ExtractEmailAddress(entry);
}

bool IsAcceptableAddress(std::string_view address) {
  return address.find_first_of(std::string_view("\r\n<>\0", 5)) == std::string_view::npos;
}

std::string InvalidAddressText(std::string_view field, std::string_view address) {
  std::string shown;
  for (char c : address) {
    switch (c) {
      case '\r':
        shown += "\\r";
        break;
      case '\n':
        shown += "\\n";
        break;
      case '\0':
        shown += "\\0";
        break;
      default:
        shown += c;
    }
  }
  return "Endere\xc3\xa7o de e-mail inv\xc3\xa1lido: " + std::string(field) + " \"" + shown + "\"";
}

}  // namespace kurno::mailer
