/*
 * Maps charset names to the enumeration and back. Each row of kNames holds a charset and its
 * blank-separated aliases. A lookup upper-cases the name, first catches Kamenicky/895 and modified
 * UTF-7 by substring, then takes the first row holding the name as a whole word, and defaults to
 * ISO_8859_1. The written name of each value is built once: the full entry of kWrittenOnly, else
 * the first word of the value's first row, else "ISO-8859-1". CharsetName gives "CP-895" for CP895
 * and "mUTF-7" for UTF_7mod, and the substring tests read both back to the same value.
 */
#include "mail/charsets/charset_names.h"

#include <array>

#include "platform/ascii.h"

namespace kurno::mime {
namespace {

using C = TMimeCharset;

// Searched from the top; every name appears once. The lists follow the IANA
// charset registry (names and aliases) plus the spellings without
// punctuation that mail programs write. US-ASCII, 850 and 437 lead to
// ISO-8859-1, their common superset for text that reaches this coder.
constexpr CharsetNameEntry kNames[] = {
    {C::ISO_8859_1,
     "ISO-8859-1 CP819 IBM819 ISO-IR-100 ISO8859-1 ISO_8859-1 ISO_8859-1:1987 L1 LATIN1 "
     "CSISOLATIN1 ISO88591 ISOIR100"},
    {C::ISO_8859_1,
     "US-ASCII ANSI_X3.4-1968 ANSI_X3.4-1986 ASCII CP367 IBM367 ISO-IR-6 ISO646-US "
     "ISO_646.IRV:1991 US CSASCII USASCII ISOIR6"},
    {C::ISO_8859_1, "850 CP850 IBM850 CSPC850MULTILINGUAL"},
    {C::ISO_8859_1, "437 CP437 IBM437 CSPC8CODEPAGE437"},
    {C::ISO_8859_2,
     "ISO-8859-2 ISO-IR-101 ISO8859-2 ISO_8859-2 ISO_8859-2:1987 L2 LATIN2 CSISOLATIN2 "
     "ISO88592 ISOIR101"},
    {C::ISO_8859_3,
     "ISO-8859-3 ISO-IR-109 ISO8859-3 ISO_8859-3 ISO_8859-3:1988 L3 LATIN3 CSISOLATIN3 "
     "ISO88593 ISOIR109"},
    {C::ISO_8859_4,
     "ISO-8859-4 ISO-IR-110 ISO8859-4 ISO_8859-4 ISO_8859-4:1988 L4 LATIN4 CSISOLATIN4 "
     "ISO88594 ISOIR110"},
    {C::ISO_8859_5,
     "ISO-8859-5 CYRILLIC ISO-IR-144 ISO8859-5 ISO_8859-5 ISO_8859-5:1988 CSISOLATINCYRILLIC "
     "ISO88595 ISOIR144"},
    {C::ISO_8859_6,
     "ISO-8859-6 ARABIC ASMO-708 ECMA-114 ISO-IR-127 ISO8859-6 ISO_8859-6 ISO_8859-6:1987 "
     "CSISOLATINARABIC ISO-8859-6-I ISO_8859-6-I CSISO88596I ISO-8859-6-E ISO_8859-6-E "
     "CSISO88596E ISO88596 ISOIR127"},
    {C::ISO_8859_7,
     "ISO-8859-7 ECMA-118 ELOT_928 GREEK GREEK8 ISO-IR-126 ISO8859-7 ISO_8859-7 "
     "ISO_8859-7:1987 CSISOLATINGREEK ISO88597 ISOIR126"},
    {C::ISO_8859_8,
     "ISO-8859-8 HEBREW ISO-IR-138 ISO8859-8 ISO_8859-8 ISO_8859-8:1988 CSISOLATINHEBREW "
     "ISO-8859-8-I ISO_8859-8-I CSISO88598I ISO-8859-8-E ISO_8859-8-E CSISO88598E ISO88598 "
     "ISOIR138"},
    {C::ISO_8859_9,
     "ISO-8859-9 ISO-IR-148 ISO8859-9 ISO_8859-9 ISO_8859-9:1989 L5 LATIN5 CSISOLATIN5 "
     "ISO88599 ISOIR148"},
    {C::ISO_8859_10,
     "ISO-8859-10 ISO-IR-157 ISO8859-10 ISO_8859-10 ISO_8859-10:1992 L6 LATIN6 CSISOLATIN6 "
     "ISO885910 ISOIR157"},
    {C::ISO_8859_13,
     "ISO-8859-13 ISO-IR-179 ISO8859-13 ISO_8859-13 L7 LATIN7 CSISO885913 ISO885913 ISOIR179"},
    {C::ISO_8859_14,
     "ISO-8859-14 ISO-CELTIC ISO-IR-199 ISO8859-14 ISO_8859-14 ISO_8859-14:1998 L8 LATIN8 "
     "CSISO885914 ISO885914 ISOIR199"},
    {C::ISO_8859_15,
     "ISO-8859-15 ISO-IR-203 ISO8859-15 ISO_8859-15 ISO_8859-15:1998 LATIN-9 LATIN9 "
     "CSISO885915 ISO885915 ISOIR203"},
    {C::CP1250, "WINDOWS-1250 CP1250 MS-EE CSWINDOWS1250 WINDOWS1250"},
    {C::CP1251, "WINDOWS-1251 CP1251 MS-CYRL CSWINDOWS1251 WINDOWS1251"},
    {C::CP1252, "WINDOWS-1252 CP1252 MS-ANSI WINDOWS1252 MSANSI"},
    {C::CP1253, "WINDOWS-1253 CP1253 MS-GREEK CSWINDOWS1253 WINDOWS1253"},
    {C::CP1254, "WINDOWS-1254 CP1254 MS-TURK CSWINDOWS1254 WINDOWS1254"},
    {C::CP1255, "WINDOWS-1255 CP1255 MS-HEBR CSWINDOWS1255 WINDOWS1255"},
    {C::CP1256, "WINDOWS-1256 CP1256 MS-ARAB CSWINDOWS1256 WINDOWS1256"},
    {C::CP1257, "WINDOWS-1257 CP1257 WINBALTRIM CSWINDOWS1257 WINDOWS1257"},
    {C::CP1258, "WINDOWS-1258 CP1258 CSWINDOWS1258 WINDOWS1258"},
    {C::KOI8_R, "KOI8-R CSKOI8R KOI8R"},
    {C::CP852, "852 CP852 IBM852 CSPCP852"},
    {C::UCS_2, "ISO-10646-UCS-2 UCS-2 CSUNICODE UCS2"},
    {C::UCS_2, "UCS-2BE UNICODE-1-1 UNICODEBIG CSUNICODE11 UNICODE11 UCS2BE UCS2-BE"},
    {C::UCS_4, "ISO-10646-UCS-4 UCS-4 CSUCS4 UCS4"},
    {C::UCS_4, "UCS-4BE UCS4BE UCS4-BE"},
    {C::UTF_8, "UTF-8 UTF8"},
    {C::UTF_7, "UNICODE-1-1-UTF-7 UTF-7 CSUNICODE11UTF7 CSUTF7 UTF7"},
    {C::UCS_2LE, "UCS-2LE UNICODELITTLE UCS2LE UCS2-LE"},
    {C::UCS_4LE, "UCS-4LE UCS4LE UCS4-LE"},
    {C::UTF_16, "UTF-16 CSUTF16 UTF16"},
    {C::UTF_16, "UTF-16BE CSUTF16BE UTF16BE"},
    {C::UTF_16LE, "UTF-16LE CSUTF16LE UTF16LE"},
    {C::UTF_32, "UTF-32 CSUTF32 UTF32"},
    {C::UTF_32, "UTF-32BE CSUTF32BE UTF32BE"},
    {C::UTF_32LE, "UTF-32LE CSUTF32LE UTF32LE"},
    {C::C99, "C99"},
    {C::JAVA, "JAVA"},
    {C::ISO_8859_16,
     "ISO-8859-16 ISO-IR-226 ISO8859-16 ISO_8859-16 ISO_8859-16:2001 L10 LATIN10 "
     "CSISO885916 ISO885916 ISOIR226"},
    {C::KOI8_U, "KOI8-U CSKOI8U KOI8U"},
    {C::KOI8_RU, "KOI8-RU KOI8RU"},
    {C::CP862, "862 CP862 IBM862 CSPC862LATINHEBREW"},
    {C::CP866, "866 CP866 IBM866 CSIBM866"},
    {C::MAC, "MAC MACINTOSH MACROMAN CSMACINTOSH X-MAC-ROMAN"},
    {C::MACCE, "MACCENTRALEUROPE MAC-CENTRALEUROPE X-MAC-CE"},
    {C::MACICE, "MACICELAND MAC-IS MACIS X-MAC-ICELANDIC"},
    {C::MACCRO, "MACCROATIAN X-MAC-CROATIAN"},
    {C::MACRO, "MACROMANIA MACROMANIAN X-MAC-ROMANIAN"},
    {C::MACCYR, "MACCYRILLIC MAC-CYRILLIC X-MAC-CYRILLIC"},
    {C::MACUK, "MACUKRAINE MACUKRAINIAN MAC-UK X-MAC-UKRAINIAN"},
    {C::MACGR, "MACGREEK X-MAC-GREEK"},
    {C::MACTU, "MACTURKISH X-MAC-TURKISH"},
    {C::MACHEB, "MACHEBREW X-MAC-HEBREW"},
    {C::MACAR, "MACARABIC X-MAC-ARABIC"},
    {C::MACTH, "MACTHAI X-MAC-THAI"},
    {C::ROMAN8, "HP-ROMAN8 R8 ROMAN8 CSHPROMAN8"},
    {C::NEXTSTEP, "NEXTSTEP"},
    {C::ARMASCII, "ARMSCII-8 ARMSCII8"},
    {C::GEORGIAN_AC, "GEORGIAN-ACADEMY"},
    {C::GEORGIAN_PS, "GEORGIAN-PS"},
    {C::KOI8_T, "KOI8-T"},
    {C::MULELAO, "MULELAO-1"},
    {C::CP1133, "CP1133 IBM-CP1133"},
    {C::TIS620,
     "TIS-620 TIS620 TIS620-0 TIS620.2529-1 TIS620.2533-0 TIS620.2533-1 ISO-IR-166 CSTIS620 "
     "ISO-8859-11 ISO8859-11 ISO_8859-11"},
    {C::CP874, "CP874 WINDOWS-874 CSWINDOWS874"},
    {C::VISCII, "VISCII VISCII1.1-1 CSVISCII"},
    {C::TCVN, "TCVN TCVN-5712 TCVN5712-1 TCVN5712-1:1993"},
    {C::ISO_IR_14, "ISO-IR-14 ISO646-JP JIS_C6220-1969-RO JP CSISO14JISC6220RO"},
    {C::JIS_X0201, "JISX0201-1976 JIS_X0201 X0201 CSHALFWIDTHKATAKANA"},
    {C::JIS_X0208,
     "ISO-IR-87 JIS0208 JIS_C6226-1983 JIS_X0208 JIS_X0208-1983 JIS_X0208-1990 X0208 "
     "CSISO87JISX0208"},
    {C::JIS_X0212,
     "ISO-IR-159 JIS_X0212 JIS_X0212-1990 JIS_X0212.1990-0 X0212 "
     "CSISO159JISX02121990"},
    {C::GB1988_80, "CN GB_1988-80 ISO-IR-57 ISO646-CN CSISO57GB1988"},
    {C::GB2312_80, "CHINESE GB_2312-80 ISO-IR-58 CSISO58GB231280"},
    {C::ISO_IR_165, "CN-GB-ISOIR165 ISO-IR-165"},
    {C::ISO_IR_149, "ISO-IR-149 KOREAN KSC_5601 KS_C_5601-1987 KS_C_5601-1989 CSKSC56011987"},
    {C::EUC_JP, "EUC-JP EUCJP CSEUCPKDFMTJAPANESE EXTENDED_UNIX_CODE_PACKED_FORMAT_FOR_JAPANESE"},
    {C::SHIFT_JIS, "SHIFT-JIS SHIFT_JIS MS_KANJI SJIS CSSHIFTJIS"},
    {C::CP932, "CP932 WINDOWS-31J CSWINDOWS31J"},
    {C::ISO_2022_JP, "ISO-2022-JP CSISO2022JP ISO2022JP"},
    {C::ISO_2022_JP1, "ISO-2022-JP-1"},
    {C::ISO_2022_JP2, "ISO-2022-JP-2 CSISO2022JP2"},
    {C::GB2312, "CN-GB EUC-CN EUCCN GB2312 CSGB2312"},
    {C::CP936, "CP936 GBK MS936 WINDOWS-936 CSGBK"},
    {C::GB18030, "GB18030 CSGB18030"},
    {C::ISO_2022_CN, "ISO-2022-CN CSISO2022CN"},
    {C::ISO_2022_CNE, "ISO-2022-CN-EXT CSISO2022CNEXT"},
    {C::HZ, "HZ HZ-GB-2312"},
    {C::EUC_TW, "EUC-TW EUCTW CSEUCTW"},
    {C::BIG5, "BIG5 BIG-5 BIG-FIVE BIGFIVE CN-BIG5 CSBIG5"},
    {C::CP950, "CP950"},
    {C::BIG5_HKSCS, "BIG5-HKSCS BIG5HKSCS CSBIG5HKSCS"},
    {C::EUC_KR, "EUC-KR EUCKR CSEUCKR"},
    {C::CP949, "CP949 UHC"},
    {C::CP1361, "CP1361 JOHAB"},
    {C::ISO_2022_KR, "ISO-2022-KR CSISO2022KR"},
    {C::CP737, "CP737"},
    {C::CP775, "CP775 IBM775 CSPC775BALTIC"},
    {C::CP853, "CP853"},
    {C::CP855, "855 CP855 IBM855 CSIBM855"},
    {C::CP857, "857 CP857 IBM857 CSIBM857"},
    {C::CP858, "CP858 IBM00858 CCSID00858 CP00858 PC-MULTILINGUAL-850+EURO CSIBM00858"},
    {C::CP860, "860 CP860 IBM860 CSIBM860"},
    {C::CP861, "861 CP861 IBM861 CP-IS CSIBM861"},
    {C::CP863, "863 CP863 IBM863 CSIBM863"},
    {C::CP864, "CP864 IBM864 CSIBM864"},
    {C::CP865, "865 CP865 IBM865 CSIBM865"},
    {C::CP869, "869 CP869 IBM869 CP-GR CSIBM869"},
    {C::CP1125, "CP1125"},
};

// The two sets without a row: their names are recognised by what they
// contain (see CharsetFromName) and written as these.
constexpr CharsetNameEntry kWrittenOnly[] = {
    {C::CP895, "CP-895"},
    {C::UTF_7mod, "mUTF-7"},
};

// Written for values beyond the enumeration and for values that have neither a row nor an entry in
// kWrittenOnly.
constexpr std::string_view kFallbackName = "ISO-8859-1";

// With no blank, find gives npos and substr keeps the whole list: "C99" stays "C99", while "UTF-8
// UTF8" gives "UTF-8".
std::string_view FirstWord(std::string_view list) {
  return list.substr(0, list.find(' '));
}

// The written name of each value: the first name of its first row.
const std::array<std::string_view, kMimeCharsetCount>& WrittenNames() {
  // Built on the first call; the language runs a function-local static's initialiser once, even
  // with concurrent first calls. The views point into string literals, which live for the whole
  // program.
  static const auto kWritten = [] {
    std::array<std::string_view, kMimeCharsetCount> names{};
    // These fill their slots whole, before the rows. The later loop writes only empty slots, so an
    // entry here would win over any row for the same value.
    for (const CharsetNameEntry& e : kWrittenOnly) {
      names[static_cast<size_t>(e.charset)] = e.names;
    }
    for (const CharsetNameEntry& e : kNames) {
      std::string_view& slot = names[static_cast<size_t>(e.charset)];
      // Only a value's first row names it: UCS_2 is written "ISO-10646-UCS-2", not "UCS-2BE", and
      // the ISO_8859_1 rows for US-ASCII, 850 and 437 never change its name. A value with no row
      // keeps an empty view.
      if (slot.empty()) slot = FirstWord(e.names);
    }
    return names;
  }();
  return kWritten;
}

// True when `name` is one of the blank-separated words of `list`.
bool HoldsWord(std::string_view list, std::string_view name) {
  // An empty name matches no row, so CharsetFromName gives ISO_8859_1 for it.
  if (name.empty()) return false;
  // Every occurrence is tried, because the first may sit inside a longer word. In the US-ASCII
  // row, "US" is found at the start of "US-ASCII" (followed by "-") and in "ISO646-US" (preceded
  // by "-") before the standalone "US" matches.
  for (size_t pos = list.find(name); pos != std::string_view::npos;
       pos = list.find(name, pos + 1)) {
    // Only blanks bound a word; "8859-1" occurs in "ISO-8859-1" but after a "-", so it does not
    // count.
    const bool startsWord = pos == 0 || list[pos - 1] == ' ';
    const size_t end = pos + name.size();
    const bool endsWord = end == list.size() || list[end] == ' ';
    if (startsWord && endsWord) return true;
  }
  return false;
}

}  // namespace

// Only the rows of kNames; the two written-only sets are not in it.
std::span<const CharsetNameEntry> CharsetNameTable() {
  return kNames;
}

// Out-of-range ordinals and values without a name both give "ISO-8859-1", the same name as
// ISO_8859_1 itself; the result is a fresh string.
std::string CharsetName(TMimeCharset value) {
  const auto ordinal = static_cast<size_t>(value);
  if (ordinal >= static_cast<size_t>(kMimeCharsetCount)) return std::string(kFallbackName);
  std::string_view name = WrittenNames()[ordinal];
  return std::string(name.empty() ? kFallbackName : name);
}

// Matching ignores case only through the upper-casing here, as every word of kNames is in upper
// case.
TMimeCharset CharsetFromName(std::string_view name) {
  const std::string up = ascii::Upper(name);
  // Kamenicky and modified UTF-7 have many spellings and no row.
  if (up.find("KAMENICKY") != std::string::npos || up.find("895") != std::string::npos) {
    return C::CP895;
  }
  // Also a substring test: "X-MUTF-7" gives UTF_7mod, while plain "UTF-7" lacks the leading M and
  // goes on to the rows.
  if (up.find("MUTF-7") != std::string::npos) return C::UTF_7mod;
  // For "utf-16be": upper-cased to "UTF-16BE", it fails every earlier row and matches a word of
  // the second UTF_16 row, giving UTF_16.
  for (const CharsetNameEntry& e : kNames) {
    if (HoldsWord(e.names, up)) return e.charset;
  }
  // Any name not recognised is read as ISO-8859-1.
  return C::ISO_8859_1;
}

}  // namespace kurno::mime
