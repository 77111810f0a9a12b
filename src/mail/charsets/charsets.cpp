/*
 * Converts byte strings between the mail charsets and picks a charset for a text. ConvertText is
 * the hub: it goes through UCS-2 with the system's coder, and the built-in coder takes over for
 * each direction the system's coder gives nothing for. ChooseCharset and ChooseCarryingCharset
 * test each candidate by a round trip through ConvertText, walking the set in ordinal order. The
 * flag gForceBuiltin is read on every conversion, so setting it changes all later calls.
 */
#include "mail/charsets/charsets.h"

#include <atomic>
#include <optional>

#include "mail/charsets/charset_builtin.h"
#include "mail/charsets/charset_direct.h"
#include "mail/charsets/charset_system.h"

namespace kurno::mime {
namespace {

// Atomic so that one thread may flip it while others convert; each ConvertText reads it once.
std::atomic<bool> gForceBuiltin{false};

using C = TMimeCharset;

}  // namespace

TMimeCharsetSet MakeCharsetSet(std::initializer_list<TMimeCharset> values) {
  TMimeCharsetSet set;
  for (TMimeCharset v : values) {
    const auto ordinal = static_cast<size_t>(v);
    if (ordinal < set.size()) set.set(ordinal);  // a value outside the enumeration has no place
  }
  return set;
}

TMimeCharset CharsetFromOrdinal(int ordinal, TMimeCharset fallback) {
  // Example: -1 and 108 both give `fallback`; 27 gives UTF_8.
  if (ordinal < 0 || ordinal >= kMimeCharsetCount) return fallback;
  return static_cast<TMimeCharset>(ordinal);
}

std::string ByteOrderMark(TMimeCharset value) {
  switch (value) {
    case C::UCS_2:
      return std::string("\xFE\xFF", 2);
    case C::UCS_4:
      return std::string("\x00\x00\xFE\xFF", 4);
    case C::UTF_8:
      return std::string("\xEF\xBB\xBF", 3);
    case C::UCS_2LE:
      return std::string("\xFF\xFE", 2);
    case C::UCS_4LE:
      return std::string("\xFF\xFE\x00\x00", 4);
    default:
      return {};
  }
}

const TMimeCharsetSet& PreferredHeaderCharsets() {
  static const TMimeCharsetSet kSet =
      MakeCharsetSet({C::ISO_8859_1, C::ISO_8859_2, C::ISO_8859_3, C::ISO_8859_4, C::ISO_8859_5,
                      C::ISO_8859_6, C::ISO_8859_7, C::ISO_8859_8, C::ISO_8859_9, C::ISO_8859_10,
                      C::KOI8_R, C::KOI8_U, C::ISO_2022_JP, C::GB2312, C::EUC_TW, C::EUC_KR});
  return kSet;
}

std::string ConvertText(std::string_view text, TMimeCharset from, TMimeCharset to,
                        TTransliteration translit) {
  // Returned before any coder runs, so even invalid bytes come back unchanged.
  if (from == to) return std::string(text);
  // Every conversion passes through UCS-2. The system's coder does each
  // direction whose set it knows; the built-in coder does the rest.
  const bool useSystem = !BuiltinCoderForced() && SystemCoderAvailable();
  // Only the built-in path tries a direct conversion that skips UCS-2; when that gives nothing,
  // the decode and encode below run.
  if (!useSystem) {
    if (std::optional<std::string> direct = BuiltinDirect(text, from, to, translit)) {
      return std::move(*direct);
    }
  }
  std::optional<std::u16string> units;
  if (useSystem) units = SystemDecode(text, from);
  // A set the system's coder lacks gives no value there, so the built-in coder decodes it;
  // encoding falls back the same way.
  if (!units) units = BuiltinDecode(text, from);
  std::optional<std::string> out;
  if (useSystem) out = SystemEncode(*units, to, translit);
  if (!out) out = BuiltinEncode(*units, to, translit);
  return std::move(*out);
}

TMimeCharset ChooseCharset(std::string_view text, TMimeCharset from,
                           const TMimeCharsetSet& candidates) {
  // The start of the text tells which sets can carry it; a header or a
  // body of any size costs the same few round trips.
  constexpr size_t kSample = 1024;
  // substr clamps, so a text shorter than 1024 bytes is sampled whole.
  const std::string_view sample = text.substr(0, kSample);
  TMimeCharset best = C::ISO_8859_1;
  long bestLength = -1;
  for (int ordinal = 0; ordinal < kMimeCharsetCount; ++ordinal) {
    if (!candidates.test(static_cast<size_t>(ordinal))) continue;
    const auto value = static_cast<TMimeCharset>(ordinal);
    // With kNo a character the candidate lacks is dropped, so the length of the round trip
    // measures how much survives; the strict comparison keeps the lower ordinal on a tie.
    const std::string there = ConvertText(sample, from, value, TTransliteration::kNo);
    const std::string back = ConvertText(there, value, from, TTransliteration::kNo);
    if (back == sample) return value;
    if (static_cast<long>(back.size()) > bestLength) {
      best = value;
      bestLength = static_cast<long>(back.size());
    }
  }
  return best;
}

std::optional<TMimeCharset> ChooseCarryingCharset(std::string_view text, TMimeCharset from,
                                                  const TMimeCharsetSet& candidates) {
  for (int ordinal = 0; ordinal < kMimeCharsetCount; ++ordinal) {
    if (!candidates.test(static_cast<size_t>(ordinal))) continue;
    const auto value = static_cast<TMimeCharset>(ordinal);
    // The whole text, unlike ChooseCharset's sample, so each candidate costs two full conversions.
    const std::string there = ConvertText(text, from, value, TTransliteration::kNo);
    if (ConvertText(there, value, from, TTransliteration::kNo) == text) return value;
  }
  return std::nullopt;
}

TCharsetCuts CharsetCuts(TMimeCharset value) {
  const auto ordinal = static_cast<int>(value);
  if (value == C::UTF_8) return TCharsetCuts::kUtf8Lead;
  // One byte per character and no shift state: the ISO-8859, Windows, KOI8,
  // Mac and DOS sets, the single-byte national variants of ISO 646.
  const bool singleByte =
      ordinal <= static_cast<int>(C::CP852) ||
      (ordinal >= static_cast<int>(C::ISO_8859_16) && ordinal <= static_cast<int>(C::JIS_X0201)) ||
      value == C::GB1988_80 || ordinal >= static_cast<int>(C::CP737);
  // Example: UTF_8 (27) gives kUtf8Lead; CP1252 (15) and CP737 (95) give kAnyByte; UCS_2 (25) and
  // EUC_KR (91) fall outside every range and give kConvertPieces. The ranges depend on the fixed
  // order of the enumeration.
  return singleByte ? TCharsetCuts::kAnyByte : TCharsetCuts::kConvertPieces;
}

void ForceBuiltinCoder(bool force) {
  gForceBuiltin.store(force);
}
bool BuiltinCoderForced() {
  return gForceBuiltin.load();
}

}  // namespace kurno::mime
