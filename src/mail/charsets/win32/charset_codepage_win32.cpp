// The system's coder on Windows: the sets that have a Windows code page go
// through MultiByteToWideChar and WideCharToMultiByte; the Unicode forms
// and every set without a code page (or whose code page this system does
// not have) are the built-in coder's.
#include <windows.h>

#include <array>
#include <vector>

#include "mail/charsets/charset_system.h"

namespace kurno::mime {
namespace {

using C = TMimeCharset;

struct CodePageEntry {
  TMimeCharset charset;
  UINT codePage;
};

// ISO-2022-JP is JIS X 0208 in seven bits: it goes through code page 932
// (below), which every system has, rather than through the stateful code
// page 50220 that some lack (wine) and that writes full-width look-alikes
// for half-width katakana.
//
// Only exact matches: a code page that is a superset of the set (936 for
// GB2312, 949 for EUC-KR) would let characters through that the label
// promises not to hold, and the round-trip choice of a header charset
// would then pick a set the reader cannot decode. Sets left out here are
// the built-in coder's.
constexpr CodePageEntry kCodePages[] = {
    {C::ISO_8859_1, 28591},  {C::ISO_8859_2, 28592},  {C::ISO_8859_3, 28593},
    {C::ISO_8859_4, 28594},  {C::ISO_8859_5, 28595},  {C::ISO_8859_6, 28596},
    {C::ISO_8859_7, 28597},  {C::ISO_8859_8, 28598},  {C::ISO_8859_9, 28599},
    {C::ISO_8859_13, 28603}, {C::ISO_8859_15, 28605}, {C::CP1250, 1250},
    {C::CP1251, 1251},       {C::CP1252, 1252},       {C::CP1253, 1253},
    {C::CP1254, 1254},       {C::CP1255, 1255},       {C::CP1256, 1256},
    {C::CP1257, 1257},       {C::CP1258, 1258},       {C::KOI8_R, 20866},
    {C::CP852, 852},         {C::KOI8_U, 21866},      {C::CP862, 862},
    {C::CP866, 866},         {C::MAC, 10000},         {C::MACCE, 10029},
    {C::MACICE, 10079},      {C::MACCRO, 10082},      {C::MACRO, 10010},
    {C::MACCYR, 10007},      {C::MACUK, 10017},       {C::MACGR, 10006},
    {C::MACTU, 10081},       {C::MACHEB, 10005},      {C::MACAR, 10004},
    {C::MACTH, 10021},       {C::CP874, 874},         {C::EUC_JP, 20932},
    {C::SHIFT_JIS, 932},     {C::CP932, 932},         {C::GB2312, 20936},
    {C::CP936, 936},         {C::GB18030, 54936},     {C::BIG5, 950},
    {C::CP950, 950},         {C::EUC_KR, 51949},      {C::CP949, 949},
    {C::CP1361, 1361},       {C::ISO_2022_KR, 50225}, {C::CP737, 737},
    {C::CP775, 775},         {C::CP855, 855},         {C::CP857, 857},
    {C::CP858, 858},         {C::CP860, 860},         {C::CP861, 861},
    {C::CP863, 863},         {C::CP864, 864},         {C::CP865, 865},
    {C::CP869, 869},
};

// Each set's code page when this system has it, else 0; looked up once.
const std::array<UINT, kMimeCharsetCount>& Available() {
  static const std::array<UINT, kMimeCharsetCount> kAvailable = [] {
    std::array<UINT, kMimeCharsetCount> a{};
    for (const CodePageEntry& e : kCodePages) {
      if (IsValidCodePage(e.codePage)) a[static_cast<size_t>(e.charset)] = e.codePage;
    }
    return a;
  }();
  return kAvailable;
}

UINT CodePageOf(TMimeCharset charset) {
  const auto ordinal = static_cast<size_t>(charset);
  return ordinal < static_cast<size_t>(kMimeCharsetCount) ? Available()[ordinal] : 0;
}

// The stateful and the GB18030 code pages take no flags (and no default
// character) in the conversions; the round-trip check below stands in for
// WC_NO_BEST_FIT_CHARS there.
bool TakesNoFlags(UINT cp) {
  return (cp >= 50220 && cp <= 50229) || cp == 52936 || cp == 54936;
}

const wchar_t* Wide(const char16_t* p) {
  return reinterpret_cast<const wchar_t*>(p);
}

// The whole of `bytes` to UTF-16; false when the system refused it (with
// `flags` holding MB_ERR_INVALID_CHARS, any byte that is no character).
bool ToUnits(UINT cp, DWORD flags, std::string_view bytes, std::u16string& out) {
  out.clear();
  if (bytes.empty()) return true;
  const int n =
      MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) return false;
  out.resize(static_cast<size_t>(n));
  return MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()),
                             reinterpret_cast<wchar_t*>(out.data()), n) == n;
}

// The units in the code page, with no look-alike ("best fit") where the
// flags allow saying so; what the code page lacks becomes the system's
// default character, which the callers never let through unchecked.
std::string ToBytes(UINT cp, std::u16string_view units) {
  if (units.empty()) return {};
  const DWORD flags = TakesNoFlags(cp) ? 0 : WC_NO_BEST_FIT_CHARS;
  const int len = static_cast<int>(units.size());
  const int n =
      WideCharToMultiByte(cp, flags, Wide(units.data()), len, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  const int written =
      WideCharToMultiByte(cp, flags, Wide(units.data()), len, out.data(), n, nullptr, nullptr);
  out.resize(written > 0 ? static_cast<size_t>(written) : 0);
  return out;
}

bool IsSurrogate(char16_t u) {
  return u >= 0xD800 && u <= 0xDFFF;
}

// Whether the code page holds this unit: it must come back from its bytes
// unchanged, which also refuses a look-alike the system substituted.
bool Holds(UINT cp, char16_t unit) {
  if (IsSurrogate(unit)) return false;
  const std::string bytes = ToBytes(cp, std::u16string_view(&unit, 1));
  std::u16string back;
  return !bytes.empty() && ToUnits(cp, 0, bytes, back) && back.size() == 1 && back[0] == unit;
}

// Decodes byte by byte where the whole text was refused: each character
// the code page has (up to four bytes, for GB18030) is taken, each byte
// that starts none is skipped, as iconv's //IGNORE does on Linux.
std::u16string DecodePieces(UINT cp, std::string_view text) {
  std::u16string out;
  std::u16string piece;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t taken = 0;
    for (size_t len = 1; len <= 4 && pos + len <= text.size(); ++len) {
      if (ToUnits(cp, MB_ERR_INVALID_CHARS, text.substr(pos, len), piece)) {
        taken = len;
        break;
      }
    }
    if (taken == 0) {
      ++pos;
      continue;
    }
    out += piece;
    pos += taken;
  }
  return out;
}

// ISO-2022-JP (RFC 1468): ASCII (or JIS-Roman) and JIS X 0208, switched
// by escape sequences, the text ending in ASCII.
constexpr UINT kShiftJis = 932;
const std::string kToAscii = "\x1B(B";
const std::string kToJis = "\x1B$B";

// A JIS X 0208 row and cell to the Shift_JIS bytes of code page 932.
std::string JisToSjis(unsigned char row, unsigned char cell) {
  unsigned char s1 = static_cast<unsigned char>(((row - 0x21) >> 1) + 0x81);
  if (s1 > 0x9F) s1 = static_cast<unsigned char>(s1 + 0x40);
  unsigned char s2;
  if (row & 1) {
    s2 = static_cast<unsigned char>(cell + 0x1F);
    if (s2 >= 0x7F) ++s2;
  } else {
    s2 = static_cast<unsigned char>(cell + 0x7E);
  }
  return {static_cast<char>(s1), static_cast<char>(s2)};
}

// The JIS X 0208 row and cell of two Shift_JIS bytes; false for a pair
// outside JIS X 0208 (the vendor rows 9 to 15 and 85 on of code page 932).
bool SjisToJis(unsigned char s1, unsigned char s2, unsigned char& row, unsigned char& cell) {
  if (!((s1 >= 0x81 && s1 <= 0x9F) || (s1 >= 0xE0 && s1 <= 0xEF))) return false;
  if (s2 < 0x40 || s2 == 0x7F || s2 > 0xFC) return false;
  const int lead = s1 >= 0xE0 ? s1 - 0x40 : s1;
  int r = (lead - 0x81) * 2 + 0x21;
  int c;
  if (s2 >= 0x9F) {
    ++r;
    c = s2 - 0x7E;
  } else {
    c = s2 - (s2 >= 0x80 ? 0x20 : 0x1F);
  }
  if (r < 0x21 || r > 0x74 || (r >= 0x29 && r <= 0x2F) || c < 0x21 || c > 0x7E) return false;
  row = static_cast<unsigned char>(r);
  cell = static_cast<unsigned char>(c);
  return true;
}

std::u16string Iso2022JpDecode(std::string_view text) {
  enum class Set { kAscii, kRoman, kJis, kKatakana } set = Set::kAscii;
  std::u16string out;
  std::u16string piece;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == 0x1B) {
      const std::string_view esc = text.substr(i + 1, 2);
      if (esc == "$@" || esc == "$B") {
        set = Set::kJis;
      } else if (esc == "(B") {
        set = Set::kAscii;
      } else if (esc == "(J") {
        set = Set::kRoman;
      } else if (esc == "(I") {
        set = Set::kKatakana;
      } else {
        continue;  // an escape this set does not have is skipped
      }
      i += 2;
      continue;
    }
    if (b < 0x21 || b > 0x7E || set == Set::kAscii) {
      // Controls and blanks are themselves in every set; bytes with the
      // high bit have no place in a seven-bit text and are skipped.
      if (b < 0x80) out.push_back(b);
      continue;
    }
    if (set == Set::kRoman) {
      out.push_back(b == 0x5C ? u'\u00A5' : b == 0x7E ? u'\u203E' : static_cast<char16_t>(b));
    } else if (set == Set::kKatakana) {
      if (b <= 0x5F) out.push_back(static_cast<char16_t>(0xFF61 + (b - 0x21)));
    } else if (i + 1 < text.size()) {
      const auto cell = static_cast<unsigned char>(text[i + 1]);
      ++i;
      if (cell < 0x21 || cell > 0x7E) continue;
      if (ToUnits(kShiftJis, MB_ERR_INVALID_CHARS, JisToSjis(b, cell), piece)) out += piece;
    }
  }
  return out;
}

std::string Iso2022JpEncode(std::u16string_view units, TTransliteration translit) {
  std::string out;
  bool jis = false;
  for (char16_t u : units) {
    std::string pair;
    unsigned char row = 0;
    unsigned char cell = 0;
    // ESC, SO and SI would be read as shifts: no text may carry them.
    const bool ascii = u < 0x80 && u != 0x1B && u != 0x0E && u != 0x0F;
    bool held = ascii;
    if (!ascii && !IsSurrogate(u) && Holds(kShiftJis, u)) {
      pair = ToBytes(kShiftJis, std::u16string_view(&u, 1));
      held = pair.size() == 2 && SjisToJis(static_cast<unsigned char>(pair[0]),
                                           static_cast<unsigned char>(pair[1]), row, cell);
    }
    if (!held && translit == TTransliteration::kNo) continue;
    if (held && !ascii) {
      if (!jis) out += kToJis;
      jis = true;
      out.push_back(static_cast<char>(row));
      out.push_back(static_cast<char>(cell));
      continue;
    }
    if (jis) out += kToAscii;
    jis = false;
    out.push_back(held ? static_cast<char>(u) : '?');
  }
  if (jis) out += kToAscii;
  return out;
}

bool Iso2022JpAvailable() {
  static const bool kAvailable = IsValidCodePage(kShiftJis) != 0;
  return kAvailable;
}

}  // namespace

bool SystemCoderAvailable() {
  return true;
}

std::optional<std::u16string> SystemDecode(std::string_view text, TMimeCharset from) {
  if (from == C::ISO_2022_JP && Iso2022JpAvailable()) return Iso2022JpDecode(text);
  const UINT cp = CodePageOf(from);
  if (cp == 0) return std::nullopt;
  std::u16string units;
  if (cp >= 50220 && cp <= 50229) {
    // The stateful code pages cannot report refused bytes: their escape
    // sequences decide what each byte means.
    ToUnits(cp, 0, text, units);
  } else if (!ToUnits(cp, MB_ERR_INVALID_CHARS, text, units)) {
    units = DecodePieces(cp, text);
  }
  // The texts travel as UCS-2: a character beyond U+FFFF has no unit there
  // and is skipped, as it is on Linux.
  std::u16string out;
  out.reserve(units.size());
  for (char16_t u : units) {
    if (!IsSurrogate(u)) out.push_back(u);
  }
  return out;
}

std::optional<std::string> SystemEncode(std::u16string_view units, TMimeCharset to,
                                        TTransliteration translit) {
  if (to == C::ISO_2022_JP && Iso2022JpAvailable()) return Iso2022JpEncode(units, translit);
  const UINT cp = CodePageOf(to);
  if (cp == 0) return std::nullopt;
  if (units.empty()) return std::string();
  // Most texts fit the set whole: one conversion and its check.
  std::string whole = ToBytes(cp, units);
  std::u16string back;
  if (ToUnits(cp, 0, whole, back) && back == units) return whole;
  // Otherwise the runs of units the set holds are converted together (a
  // stateful set then opens and closes its shifts per run) and each unit it
  // lacks becomes "?" or nothing. Each distinct unit is tested once.
  std::vector<signed char> holds(0x10000, -1);
  std::string out;
  size_t runStart = 0;
  for (size_t i = 0; i < units.size(); ++i) {
    signed char& known = holds[units[i]];
    if (known < 0) known = Holds(cp, units[i]) ? 1 : 0;
    if (known == 1) continue;
    out += ToBytes(cp, units.substr(runStart, i - runStart));
    if (translit == TTransliteration::kYes) out.push_back('?');
    runStart = i + 1;
  }
  out += ToBytes(cp, units.substr(runStart));
  return out;
}

}  // namespace kurno::mime
