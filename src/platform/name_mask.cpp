#include "platform/name_mask.h"

#include <algorithm>
#include <iterator>

#include "platform/codepage.h"

namespace kurno::masks {
namespace {

// Operators, as code points that no name holds (above U+10FFFF).
constexpr char32_t kStar = 0x110000;     // any run of characters
constexpr char32_t kDosStar = 0x110001;  // any run, up to the last dot of the name
constexpr char32_t kDosQm = 0x110002;    // one character, or nothing at a dot or the end
constexpr char32_t kDosDot = 0x110003;   // a dot, or nothing at the end of the name

// Case pairs of the letters of the Windows code pages, as ranges: a small
// letter `delta` above its capital, or (alternating ranges) each capital
// followed by its small letter, starting with a capital.
struct CaseRange {
  char32_t first;
  char32_t last;
  enum Kind { kShift, kAlternating } kind;
  char32_t delta;  // for kShift: lower minus upper
};
constexpr CaseRange kCaseRanges[] = {
    {U'a', U'z', CaseRange::kShift, 0x20},
    {0x00E0, 0x00F6, CaseRange::kShift, 0x20},     // à..ö
    {0x00F8, 0x00FE, CaseRange::kShift, 0x20},     // ø..þ
    {0x0100, 0x012F, CaseRange::kAlternating, 0},  // Ā..į
    {0x0132, 0x0137, CaseRange::kAlternating, 0},  // Ĳ..ķ
    {0x0139, 0x0148, CaseRange::kAlternating, 0},  // Ĺ..ň
    {0x014A, 0x0177, CaseRange::kAlternating, 0},  // Ŋ..ŷ
    {0x0179, 0x017E, CaseRange::kAlternating, 0},  // Ź..ž
    {0x03B1, 0x03C1, CaseRange::kShift, 0x20},     // Greek α..ρ
    {0x03C3, 0x03C9, CaseRange::kShift, 0x20},     // σ..ω
    {0x0430, 0x044F, CaseRange::kShift, 0x20},     // Cyrillic а..я
    {0x0450, 0x045F, CaseRange::kShift, 0x50},     // ѐ..џ
};
// Single pairs outside the ranges: small letter, capital.
constexpr char32_t kCasePairs[][2] = {
    {0x00FF, 0x0178},  // ÿ Ÿ
    {0x0131, U'I'},    // dotless i
    {0x03C2, 0x03A3},  // final sigma
};

void Decode(std::string_view utf8, std::vector<char32_t>& out) {
  out.clear();
  for (size_t p = 0; p < utf8.size();) {
    if (static_cast<unsigned char>(utf8[p]) < 0x80) {  // most names are ASCII
      out.push_back(static_cast<unsigned char>(utf8[p++]));
      continue;
    }
    const size_t before = p;
    char32_t c = codepage::NextCodePoint(utf8, p);
    // Each invalid byte is a character of its own, distinct from a real
    // U+FFFD: it keeps its byte value in a private range.
    if (c == 0xFFFD && p == before + 1) {
      c = 0xDC00 + static_cast<unsigned char>(utf8[before]);
    }
    out.push_back(c);
  }
}

}  // namespace

char32_t FoldCase(char32_t c) {
  if (c < 0x80) return (c >= U'a' && c <= U'z') ? c - 0x20 : c;
  for (const auto& pair : kCasePairs) {
    if (c == pair[0]) return pair[1];
  }
  for (const CaseRange& r : kCaseRanges) {
    if (c < r.first || c > r.last) continue;
    if (r.kind == CaseRange::kShift) return c - r.delta;
    // Alternating: the capital is the member of the pair at the range's
    // parity, the small letter the one after it.
    return ((c - r.first) % 2 == 1) ? c - 1 : c;
  }
  return c;
}

NameMask::NameMask(std::string_view mask) {
  std::vector<char32_t> m;
  Decode(mask, m);
  // The search's rewriting, in its order: "*." makes the star stop at the
  // last dot; ".?" and ".*" make the dot optional at the end of the name.
  for (size_t i = 0; i < m.size(); ++i) {
    if (i > 0 && m[i] == U'.' && m[i - 1] == U'*') m[i - 1] = kDosStar;
    if (m[i] == U'?') {
      m[i] = kDosQm;
      if (i > 0 && m[i - 1] == U'.') m[i - 1] = kDosDot;
    } else if (m[i] == U'*') {
      if (i > 0 && m[i - 1] == U'.') m[i - 1] = kDosDot;
    }
  }
  // A dot that ends the mask matches names without an extension too (no
  // name on the host's file systems ends with a dot).
  if (!m.empty() && m.back() == U'.') m.back() = kDosDot;
  for (char32_t& c : m) {
    if (c == U'*') {
      c = kStar;
    } else if (c < kStar) {
      c = FoldCase(c);
    }
  }
  expr_ = std::move(m);
  // "*" and "*.*", the commonest masks, match every name: no need to walk.
  const std::vector<char32_t> kStarDotStar = {kDosStar, kDosDot, kStar};
  everyName_ = expr_ == std::vector<char32_t>{kStar} || expr_ == kStarDotStar;
}

// A simulation of the mask as an automaton: one state per position in the
// expression, a set of live states per character of the name. Time is the
// product of the two lengths, whatever the mask holds.
bool NameMask::Matches(std::string_view nameUtf8) const {
  if (expr_.empty()) return false;
  if (everyName_) return true;
  // Scratch space kept between calls: a listing matches every name of a
  // folder against the same few masks.
  thread_local std::vector<char32_t> name;
  thread_local std::vector<char> live;
  thread_local std::vector<char> next;
  thread_local std::vector<size_t> work;
  Decode(nameUtf8, name);
  const size_t n = expr_.size();
  size_t lastDot = name.size();
  for (size_t i = name.size(); i-- > 0;) {
    if (name[i] == U'.') {
      lastDot = i;
      break;
    }
  }

  live.assign(n + 1, 0);
  next.assign(n + 1, 0);
  // Adds the moves that consume nothing at name position `i`.
  auto close = [&](std::vector<char>& set, size_t i) {
    work.clear();
    for (size_t s = 0; s <= n; ++s) {
      if (set[s]) work.push_back(s);
    }
    while (!work.empty()) {
      const size_t s = work.back();
      work.pop_back();
      if (s == n) continue;
      const char32_t e = expr_[s];
      const bool end = i == name.size();
      const bool epsilon = e == kStar || e == kDosStar ||
                           (e == kDosQm && (end || name[i] == U'.')) || (e == kDosDot && end);
      if (epsilon && !set[s + 1]) {
        set[s + 1] = 1;
        work.push_back(s + 1);
      }
    }
  };

  live[0] = 1;
  close(live, 0);
  for (size_t i = 0; i < name.size(); ++i) {
    std::fill(next.begin(), next.end(), 0);
    const char32_t c = name[i];
    const char32_t folded = FoldCase(c);
    bool any = false;
    for (size_t s = 0; s < n; ++s) {
      if (!live[s]) continue;
      const char32_t e = expr_[s];
      size_t to = n + 1;  // none
      if (e == kStar) {
        to = s;
      } else if (e == kDosStar) {
        // It may eat a dot only when another one follows.
        if (c != U'.' || i < lastDot) to = s;
      } else if (e == kDosQm) {
        if (c != U'.') to = s + 1;
      } else if (e == kDosDot) {
        if (c == U'.') to = s + 1;
      } else if (e == folded) {
        to = s + 1;
      }
      if (to <= n) {
        next[to] = 1;
        any = true;
      }
    }
    if (!any) return false;
    close(next, i + 1);
    live.swap(next);
  }
  return live[n] != 0;
}

}  // namespace kurno::masks
