#include "mail/mime/bodyencoders.h"

#include <algorithm>
#include <string>

#include "mail/mime/codecs.h"

namespace kurno::mime {
namespace {

constexpr size_t kBase64Piece = 54;

// The 0-based position of the last "=" or blank among the first `limit`
// characters of `t`, or npos.
size_t LastCutPoint(std::string_view t, size_t limit) {
  for (size_t i = std::min(limit, t.size()); i-- > 0;) {
    if (t[i] == '=' || t[i] == ' ') return i;
  }
  return std::string_view::npos;
}

// Cuts one escaped line into output lines. The cut falls before the last
// "=" or blank within the limit (both tell the same: the later of the two
// wins), and at the limit itself when there is none or it is the first
// character.
void CutEscapedLine(TLineBlock& out, std::string_view t, size_t limit) {
  if (t.empty()) {
    out.AddLine({});
    return;
  }
  while (!t.empty()) {
    if (t.size() < limit) {
      out.AddLine(t);
      return;
    }
    size_t n = LastCutPoint(t, limit);
    if (n == std::string_view::npos || n == 0) n = limit;
    out.starts.push_back(out.text.size());
    out.text.append(t.data(), n);
    t.remove_prefix(n);
    out.text.append(t.empty() ? "\r\n" : "=\r\n");
  }
}

bool IsBreak(char c) {
  return c == '\r' || c == '\n';
}

// Calls `line` for each line of a text cut at CR LF, CR or LF.
template <class F>
void ForEachTextLine(std::string_view data, F&& line) {
  size_t pos = 0;
  while (pos < data.size()) {
    size_t end = pos;
    while (end < data.size() && !IsBreak(data[end])) ++end;
    line(data.substr(pos, end - pos));
    if (end < data.size() && data[end] == '\r' && end + 1 < data.size() && data[end + 1] == '\n') {
      ++end;
    }
    pos = end + 1;
  }
}

}  // namespace

TLineBlock EncodeBase64Lines(std::string_view data) {
  TLineBlock out;
  const size_t lines = (data.size() + kBase64Piece - 1) / kBase64Piece;
  out.text.resize(Base64EncodedLength(data.size()) + 2 * lines);
  out.starts.resize(lines);
  const auto* in = reinterpret_cast<const unsigned char*>(data.data());
  char* p = out.text.data();
  for (size_t i = 0; i < lines; ++i) {
    const size_t n = std::min(kBase64Piece, data.size() - i * kBase64Piece);
    out.starts[i] = static_cast<size_t>(p - out.text.data());
    Base64EncodeTo(p, in + i * kBase64Piece, n);
    p += Base64EncodedLength(n);
    *p++ = '\r';
    *p++ = '\n';
  }
  return out;
}

TLineBlock SplitTextLines(std::string_view data) {
  TLineBlock out;
  out.text.reserve(data.size() + data.size() / 16 + 2);
  ForEachTextLine(data, [&](std::string_view line) { out.AddLine(line); });
  return out;
}

TLineBlock EncodeQuotedPrintableLines(std::string_view data, bool binary, size_t maxLineLength) {
  // A limit below one could never make progress.
  const size_t limit = std::max<size_t>(maxLineLength, 1);
  TLineBlock out;
  out.text.reserve(data.size() + data.size() / 8 + 64);
  out.starts.reserve(data.size() / (limit + 1) + 1);
  std::string escaped;  // one encoded line, reused for every line
  auto encodeLine = [&](std::string_view line) {
    escaped.clear();
    QuotedPrintableAppend(escaped, line, false);
    CutEscapedLine(out, escaped, limit);
  };
  if (binary) {
    encodeLine(data);
    out.text.insert(out.text.size() - 2, 1, '=');
  } else {
    ForEachTextLine(data, encodeLine);
  }
  return out;
}

}  // namespace kurno::mime
