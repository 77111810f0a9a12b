#pragma once
#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// Character sets of the mail composer: every text it handles is an 8-bit
// byte string in one of these sets. The ordinals are stored in the mail
// sender's configuration file, so the order of the values never changes.
namespace kurno::mime {

enum class TMimeCharset : std::uint8_t {
  ISO_8859_1,  // 0
  ISO_8859_2,
  ISO_8859_3,
  ISO_8859_4,
  ISO_8859_5,
  ISO_8859_6,
  ISO_8859_7,
  ISO_8859_8,
  ISO_8859_9,
  ISO_8859_10,
  ISO_8859_13,  // 10
  ISO_8859_14,
  ISO_8859_15,
  CP1250,
  CP1251,
  CP1252,  // 15
  CP1253,
  CP1254,
  CP1255,
  CP1256,
  CP1257,  // 20
  CP1258,
  KOI8_R,
  CP895,
  CP852,
  UCS_2,  // 25
  UCS_4,
  UTF_8,  // 27
  UTF_7,
  UTF_7mod,
  UCS_2LE,  // 30
  UCS_4LE,
  UTF_16,
  UTF_16LE,
  UTF_32,
  UTF_32LE,  // 35
  C99,
  JAVA,
  ISO_8859_16,
  KOI8_U,
  KOI8_RU,  // 40
  CP862,
  CP866,
  MAC,
  MACCE,
  MACICE,  // 45
  MACCRO,
  MACRO,
  MACCYR,
  MACUK,
  MACGR,  // 50
  MACTU,
  MACHEB,
  MACAR,
  MACTH,
  ROMAN8,  // 55
  NEXTSTEP,
  ARMASCII,
  GEORGIAN_AC,
  GEORGIAN_PS,
  KOI8_T,  // 60
  MULELAO,
  CP1133,
  TIS620,
  CP874,
  VISCII,  // 65
  TCVN,
  ISO_IR_14,
  JIS_X0201,
  JIS_X0208,
  JIS_X0212,  // 70
  GB1988_80,
  GB2312_80,
  ISO_IR_165,
  ISO_IR_149,
  EUC_JP,  // 75
  SHIFT_JIS,
  CP932,
  ISO_2022_JP,
  ISO_2022_JP1,
  ISO_2022_JP2,  // 80
  GB2312,
  CP936,
  GB18030,
  ISO_2022_CN,
  ISO_2022_CNE,  // 85
  HZ,
  EUC_TW,
  BIG5,
  CP950,
  BIG5_HKSCS,  // 90
  EUC_KR,
  CP949,
  CP1361,
  ISO_2022_KR,
  CP737,  // 95
  CP775,
  CP853,
  CP855,
  CP857,
  CP858,  // 100
  CP860,
  CP861,
  CP863,
  CP864,
  CP865,  // 105
  CP869,
  CP1125,  // 107
};

inline constexpr int kMimeCharsetCount = 108;

// A set of charsets; ChooseCharset walks it in ordinal order.
using TMimeCharsetSet = std::bitset<kMimeCharsetCount>;
TMimeCharsetSet MakeCharsetSet(std::initializer_list<TMimeCharset> values);

// The value with this ordinal (as stored in configuration files), or
// `fallback` when the ordinal is out of range.
TMimeCharset CharsetFromOrdinal(int ordinal, TMimeCharset fallback);

// The name written in headers ("WINDOWS-1252", "UTF-8", ...); a value
// without a name gives "ISO-8859-1".
std::string CharsetName(TMimeCharset value);

// The value a charset name (or one of its aliases, in any case) stands
// for; an unknown name gives ISO_8859_1.
TMimeCharset CharsetFromName(std::string_view name);

// The byte-order mark written before text in this set (empty for most).
std::string ByteOrderMark(TMimeCharset value);

// The charset of the text the programs hold (what windows give, file names
// from the file system, texts read from files): always UTF-8. The ANSI code
// page is only for the bytes of files (SystemCharset).
inline constexpr TMimeCharset kProgramCharset = TMimeCharset::UTF_8;

// The system's 8-bit charset, from the ANSI code page of the platform.
TMimeCharset SystemCharset();
// The charset of a Windows code page number (1252 -> CP1252, 65001 ->
// UTF_8, unknown numbers -> CP1252).
TMimeCharset CharsetFromCodePage(int codePage);

enum class TTransliteration : std::uint8_t { kYes, kNo };

// Converts a byte string from one charset to another. Characters the target
// cannot hold become "_" (the built-in coder), the C library's
// transliteration (iconv on Linux) or "?" (Windows code pages) with kYes,
// and are dropped with kNo. Invalid input is never rejected. Equal
// charsets give the input back byte for byte.
std::string ConvertText(std::string_view text, TMimeCharset from, TMimeCharset to,
                        TTransliteration translit = TTransliteration::kYes);

// The charsets preferred for encoded header words: ISO-8859-1 to -10,
// KOI8-R, KOI8-U, ISO-2022-JP, GB2312, EUC-TW, EUC-KR.
const TMimeCharsetSet& PreferredHeaderCharsets();

// The first charset of `candidates` (in ordinal order) into which the start
// of `text` (held in `from`) converts and back unchanged; failing that the
// one that keeps most of it. An empty set gives ISO_8859_1.
TMimeCharset ChooseCharset(std::string_view text, TMimeCharset from,
                           const TMimeCharsetSet& candidates);

// The first charset of `candidates` (in ordinal order) into which the whole
// of `text` (held in `from`) converts and back unchanged; nothing when none
// carries all of it. Unlike ChooseCharset, nothing is lost by this choice:
// callers fall back to UTF-8.
std::optional<TMimeCharset> ChooseCarryingCharset(std::string_view text, TMimeCharset from,
                                                  const TMimeCharsetSet& candidates);

// How text in a charset may be cut without breaking a character: at any byte
// (one byte per character, no shift states), before any byte that is not a
// UTF-8 continuation byte, or only by converting the pieces one by one
// (multi-byte and stateful sets such as ISO-2022-JP or EUC-KR).
enum class TCharsetCuts : std::uint8_t { kAnyByte, kUtf8Lead, kConvertPieces };
TCharsetCuts CharsetCuts(TMimeCharset value);

// For tests: true makes every conversion use the built-in coder even where
// the system's coder (iconv on Linux, the code pages on Windows) could do
// it; false goes back to the system's coder.
void ForceBuiltinCoder(bool force);
bool BuiltinCoderForced();

}  // namespace kurno::mime
