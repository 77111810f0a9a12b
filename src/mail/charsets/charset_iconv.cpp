#include "mail/charsets/charset_iconv.h"

#include <iconv.h>

#include <array>
#include <bit>
#include <string>

#include "mail/charsets/charset_system.h"
#include "platform/text/iconv_text.h"

namespace kurno::mime {
namespace {

// The 16-bit units travel in the machine's own byte order, so that iconv
// reads and writes the unit strings in place, without a copy.
constexpr const char* kUcs2Native =
    std::endian::native == std::endian::little ? "UCS-2LE" : "UCS-2BE";

// The names iconv is asked for, made once per charset: by decoders, and by
// encoders without and with transliteration. The C library's ISO-2022-CN-EXT
// decoder, when told to ignore bad input, reads past the end of the input on
// a lone shift-out byte; without //IGNORE it stops there and the conversion
// loop steps over the byte itself.
struct IconvNames {
  std::array<std::string, kMimeCharsetCount> written;
  std::array<std::string, kMimeCharsetCount> decodeTo;
  std::array<std::array<std::string, kMimeCharsetCount>, 2> encodeTo;
  IconvNames() {
    for (int i = 0; i < kMimeCharsetCount; ++i) {
      const auto value = static_cast<TMimeCharset>(i);
      const auto at = static_cast<size_t>(i);
      written[at] = CharsetName(value);
      decodeTo[at] =
          std::string(kUcs2Native) + (value == TMimeCharset::ISO_2022_CNE ? "" : "//IGNORE");
      encodeTo[0][at] = written[at] + "//IGNORE";
      encodeTo[1][at] = written[at] + "//IGNORE//TRANSLIT";
    }
  }
};

const IconvNames& Names() {
  static const IconvNames kNames;
  return kNames;
}

// A value outside the enumeration is written as ISO-8859-1 (see
// CharsetName), so it shares that name.
size_t Slot(TMimeCharset charset) {
  const auto ordinal = static_cast<size_t>(charset);
  return ordinal < static_cast<size_t>(kMimeCharsetCount) ? ordinal : 0;
}

iconv_t Decoder(TMimeCharset from) {
  const IconvNames& n = Names();
  return text::CachedDescriptor(n.decodeTo[Slot(from)], n.written[Slot(from)]);
}

iconv_t Encoder(TMimeCharset to, TTransliteration translit) {
  const IconvNames& n = Names();
  const size_t t = translit == TTransliteration::kYes ? 1 : 0;
  return text::CachedDescriptor(n.encodeTo[t][Slot(to)], kUcs2Native);
}

}  // namespace

bool IconvAvailable() {
  return true;
}

std::string IconvConvertAll(iconv_t cd, std::string_view input, size_t skipOnError,
                            size_t initialRoom) {
  std::string out(initialRoom, '\0');
  text::ConvertIgnoring(cd, input, skipOnError, out);
  return out;
}

std::optional<std::u16string> IconvDecode(std::string_view text, TMimeCharset from) {
  const iconv_t cd = Decoder(from);
  if (cd == text::kNoDescriptor) return std::nullopt;
  // One unit per input byte holds every single-byte and UTF-8 text; the
  // room grows for anything else.
  std::u16string units(text.size() + 8, u'\0');
  text::ConvertIgnoring(cd, text, 1, units);
  return units;
}

std::optional<std::string> IconvEncode(std::u16string_view units, TMimeCharset to,
                                       TTransliteration translit) {
  const iconv_t cd = Encoder(to, translit);
  if (cd == text::kNoDescriptor) return std::nullopt;
  // A UTF-7 encoder may leave its last Base64 run open; a "-" after the text
  // closes it and is taken off again.
  const bool closeUtf7 = to == TMimeCharset::UTF_7;
  std::u16string closed;
  if (closeUtf7) {
    closed.reserve(units.size() + 1);
    closed.append(units).push_back(u'-');
    units = closed;
  }
  const std::string_view bytes(reinterpret_cast<const char*>(units.data()),
                               units.size() * sizeof(char16_t));
  // A byte per unit, an eighth more for accents and shifts; the room grows
  // for wider output.
  std::string out(units.size() + units.size() / 8 + 16, '\0');
  text::ConvertIgnoring(cd, bytes, sizeof(char16_t), out);
  if (closeUtf7 && !out.empty()) out.pop_back();
  return out;
}

bool SystemCoderAvailable() {
  return IconvAvailable();
}

std::optional<std::u16string> SystemDecode(std::string_view text, TMimeCharset from) {
  return IconvDecode(text, from);
}

std::optional<std::string> SystemEncode(std::u16string_view units, TMimeCharset to,
                                        TTransliteration translit) {
  return IconvEncode(units, to, translit);
}

}  // namespace kurno::mime
