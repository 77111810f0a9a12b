#include "mail/mime/bodyencoders.h"

#include <algorithm>
#include <cstring>

#include "mail/mime/codecs.h"
#include "mail/mime/qpescape.h"

namespace kurno::mime {
namespace {

constexpr size_t kBase64Piece = 54;
constexpr size_t kBase64Stride = 72 + 2;

// Finds the ends of the lines of a text: CR LF, CR or LF. The next CR and the
// next LF are looked up with memchr and remembered, so that the search stays
// linear however the breaks are mixed.
class LineFinder {
 public:
  explicit LineFinder(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  // The next line, or false after the last one (a final break adds no line).
  bool Next(std::string_view& line) {
    if (p_ >= end_) return false;
    if (cr_ == nullptr || cr_ < p_) cr_ = Find('\r');
    if (lf_ == nullptr || lf_ < p_) lf_ = Find('\n');
    const char* stop = std::min(cr_, lf_);
    line = std::string_view(p_, static_cast<size_t>(stop - p_));
    p_ = stop;
    if (p_ < end_) {
      if (*p_ == '\r' && p_ + 1 < end_ && p_[1] == '\n') ++p_;
      ++p_;
    }
    return true;
  }

 private:
  const char* Find(char c) const {
    const void* at = std::memchr(p_, c, static_cast<size_t>(end_ - p_));
    return at != nullptr ? static_cast<const char*>(at) : end_;
  }

  const char* p_;
  const char* end_;
  const char* cr_ = nullptr;
  const char* lf_ = nullptr;
};

// Writes the quoted-printable escape of `line` into `scratch` (emptied
// first). Every byte is one table look-up and one 4-byte store, without a
// branch on whether it is escaped.
std::string_view EscapeLine(TByteBuffer& scratch, std::string_view line) {
  scratch.Clear();
  const size_t room = line.size() * 3 + 3;  // the last store writes one byte past
  char* const start = scratch.Grow(room);
  char* w = start;
  for (unsigned char b : line) {
    const auto& entry = qp::kBodyOutput.out[b];
    std::memcpy(w, entry.data(), 4);
    w += entry[3];
  }
  // RFC 2045 rule 3: a blank at the end of an encoded line is escaped, or
  // transports that strip trailing blanks would lose it (a tab is a control
  // byte and always escaped).
  if (!line.empty() && line.back() == ' ') {
    std::memcpy(w - 1, "=20", 3);
    w += 2;
  }
  scratch.Shrink(room - static_cast<size_t>(w - start));
  return scratch.view();
}

// The 0-based position of the last "=" or blank among the first `limit`
// characters of `t`, or npos.
size_t LastCutPoint(std::string_view t, size_t limit) {
  for (size_t i = std::min(limit, t.size()); i-- > 0;) {
    if (t[i] == '=' || t[i] == ' ') return i;
  }
  return std::string_view::npos;
}

// Cuts one escaped line into output lines. The cut falls before the last
// "=" or blank within the limit (the later of the two wins), and at the
// limit itself when there is none or it is the first character.
void CutEscapedLine(TLineBlock& out, std::string_view t, size_t limit) {
  if (t.empty()) {
    out.AddLine(std::string_view());
    return;
  }
  while (!t.empty()) {
    if (t.size() < limit) {
      out.AddLine(t);
      return;
    }
    size_t n = LastCutPoint(t, limit);
    if (n == std::string_view::npos || n == 0) n = limit;
    const bool more = n < t.size();
    char* at = out.AddLine(n + (more ? 1 : 0));
    std::memcpy(at, t.data(), n);
    if (more) at[n] = '=';
    t.remove_prefix(n);
  }
}

}  // namespace

TLineBlock EncodeBase64Lines(std::string_view data) {
  const size_t lines = (data.size() + kBase64Piece - 1) / kBase64Piece;
  TByteBuffer text;
  char* p = text.Grow(Base64EncodedLength(data.size()) + 2 * lines);
  const auto* in = reinterpret_cast<const unsigned char*>(data.data());
  for (size_t done = 0; done < data.size(); done += kBase64Piece) {
    const size_t n = std::min(kBase64Piece, data.size() - done);
    Base64EncodeTo(p, in + done, n);
    p += Base64EncodedLength(n);
    *p++ = '\r';
    *p++ = '\n';
  }
  TLineBlock out;
  out.AssignUniform(std::move(text), kBase64Stride);
  return out;
}

TLineBlock SplitTextLines(std::string_view data) {
  TLineBlock out;
  out.Reserve(data.size() + data.size() / 16 + 2, data.size() / 32 + 1);
  LineFinder lines(data);
  std::string_view line;
  while (lines.Next(line)) out.AddLine(line);
  return out;
}

TLineBlock EncodeQuotedPrintableLines(std::string_view data, bool binary, size_t maxLineLength) {
  // A limit below one could never make progress.
  const size_t limit = std::max<size_t>(maxLineLength, 1);
  TLineBlock out;
  out.Reserve(data.size() + data.size() / 4 + 64, data.size() / 48 + 1);
  TByteBuffer scratch;  // one escaped line, reused for every line
  if (binary) {
    CutEscapedLine(out, EscapeLine(scratch, data), limit);
    // No line break may be added to binary data: its last line ends soft.
    TByteBuffer& text = out.Buffer();
    text.Shrink(2);
    text.Append("=\r\n");
    return out;
  }
  LineFinder lines(data);
  std::string_view line;
  while (lines.Next(line)) CutEscapedLine(out, EscapeLine(scratch, line), limit);
  return out;
}

}  // namespace kurno::mime
