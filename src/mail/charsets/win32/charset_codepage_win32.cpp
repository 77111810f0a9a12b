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

// Only exact matches: a code page that is a superset of the set (936 for
// GB2312, 949 for EUC-KR) would let characters through that the label
// promises not to hold, and the round-trip choice of a header charset
// would then pick a set the reader cannot decode. Sets left out here are
// the built-in coder's.
constexpr CodePageEntry kCodePages[] = {
    {C::ISO_8859_1, 28591},   {C::ISO_8859_2, 28592},  {C::ISO_8859_3, 28593},
    {C::ISO_8859_4, 28594},   {C::ISO_8859_5, 28595},  {C::ISO_8859_6, 28596},
    {C::ISO_8859_7, 28597},   {C::ISO_8859_8, 28598},  {C::ISO_8859_9, 28599},
    {C::ISO_8859_13, 28603},  {C::ISO_8859_15, 28605}, {C::CP1250, 1250},
    {C::CP1251, 1251},        {C::CP1252, 1252},       {C::CP1253, 1253},
    {C::CP1254, 1254},        {C::CP1255, 1255},       {C::CP1256, 1256},
    {C::CP1257, 1257},        {C::CP1258, 1258},       {C::KOI8_R, 20866},
    {C::CP852, 852},          {C::KOI8_U, 21866},      {C::CP862, 862},
    {C::CP866, 866},          {C::MAC, 10000},         {C::MACCE, 10029},
    {C::MACICE, 10079},       {C::MACCRO, 10082},      {C::MACRO, 10010},
    {C::MACCYR, 10007},       {C::MACUK, 10017},       {C::MACGR, 10006},
    {C::MACTU, 10081},        {C::MACHEB, 10005},      {C::MACAR, 10004},
    {C::MACTH, 10021},        {C::CP874, 874},         {C::EUC_JP, 20932},
    {C::SHIFT_JIS, 932},      {C::CP932, 932},         {C::ISO_2022_JP, 50220},
    {C::GB2312, 20936},       {C::CP936, 936},         {C::GB18030, 54936},
    {C::BIG5, 950},           {C::CP950, 950},         {C::EUC_KR, 51949},
    {C::CP949, 949},          {C::CP1361, 1361},       {C::ISO_2022_KR, 50225},
    {C::CP737, 737},          {C::CP775, 775},         {C::CP855, 855},
    {C::CP857, 857},          {C::CP858, 858},         {C::CP860, 860},
    {C::CP861, 861},          {C::CP863, 863},         {C::CP864, 864},
    {C::CP865, 865},          {C::CP869, 869},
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
  const int n = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()),
                                    nullptr, 0);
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
  const int n = WideCharToMultiByte(cp, flags, Wide(units.data()), len, nullptr, 0, nullptr,
                                    nullptr);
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

}  // namespace

bool SystemCoderAvailable() {
  return true;
}

std::optional<std::u16string> SystemDecode(std::string_view text, TMimeCharset from) {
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
