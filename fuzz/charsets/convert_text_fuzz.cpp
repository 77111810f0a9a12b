// ConvertText over pairs of charsets: the first two bytes pick the pair (the
// wide and seven-bit sets are picked most often), the third the coder and
// the transliteration, the rest is the text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mail/charsets/charsets.h"

namespace {

using kurno::mime::TMimeCharset;

constexpr TMimeCharset kFocus[] = {
    TMimeCharset::UTF_8,   TMimeCharset::UTF_7, TMimeCharset::UTF_7mod,   TMimeCharset::UCS_2,
    TMimeCharset::UCS_2LE, TMimeCharset::UCS_4, TMimeCharset::UCS_4LE,    TMimeCharset::UTF_16,
    TMimeCharset::CP1252,  TMimeCharset::CP895, TMimeCharset::ISO_8859_7, TMimeCharset::ISO_2022_JP,
};

TMimeCharset Pick(std::uint8_t b) {
  constexpr std::uint8_t kFocusCount = sizeof kFocus / sizeof kFocus[0];
  if (b < 128) return kFocus[b % kFocusCount];
  // The upper half reaches every value and a few beyond the enumeration.
  return static_cast<TMimeCharset>((b - 128) % (kurno::mime::kMimeCharsetCount + 4));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const TMimeCharset from = Pick(data[0]);
  const TMimeCharset to = Pick(data[1]);
  kurno::mime::ForceBuiltinCoder((data[2] & 1) != 0);
  const auto translit =
      (data[2] & 2) != 0 ? kurno::mime::TTransliteration::kNo : kurno::mime::TTransliteration::kYes;
  const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);
  const std::string out = kurno::mime::ConvertText(text, from, to, translit);
  // Whatever came out converts again: the output is a valid input too.
  (void)kurno::mime::ConvertText(out, to, from, translit);
  if ((data[2] & 4) != 0) {
    (void)kurno::mime::ChooseCharset(text, from, kurno::mime::PreferredHeaderCharsets());
  }
  return 0;
}
