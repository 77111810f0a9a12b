#include "mail/charsets/charset_iconv.h"

#include <iconv.h>

#include <array>
#include <bit>
#include <cerrno>

namespace kurno::mime {
namespace {

// The 16-bit units travel in the machine's own byte order, so that iconv
// reads and writes the unit strings in place, without a copy.
constexpr const char* kUcs2Native =
    std::endian::native == std::endian::little ? "UCS-2LE" : "UCS-2BE";

const iconv_t kNotOpened = reinterpret_cast<iconv_t>(-1);

// Opening a descriptor costs far more than converting a header word, and
// choosing a header charset converts a dozen times. Each thread keeps the
// descriptors it opened (a descriptor must not be shared between threads),
// also remembering the names iconv does not know.
class DescriptorCache {
 public:
  DescriptorCache() = default;
  ~DescriptorCache() {
    for (Slot& s : decode_) s.Close();
    for (auto& row : encode_) {
      for (Slot& s : row) s.Close();
    }
  }
  DescriptorCache(const DescriptorCache&) = delete;
  DescriptorCache& operator=(const DescriptorCache&) = delete;

  // A descriptor in its initial state, or kNotOpened.
  iconv_t Decoder(TMimeCharset from) {
    // The C library's ISO-2022-CN-EXT decoder, when told to ignore bad
    // input, reads past the end of the input on a lone shift-out byte. Without
    // //IGNORE it stops there and ConvertInto steps over the byte itself.
    const char* ignore = from == TMimeCharset::ISO_2022_CNE ? "" : "//IGNORE";
    return Get(decode_, from, std::string(kUcs2Native) + ignore, CharsetName(from));
  }
  iconv_t Encoder(TMimeCharset to, TTransliteration translit) {
    const bool t = translit == TTransliteration::kYes;
    return Get(encode_[t ? 1 : 0], to, CharsetName(to) + (t ? "//IGNORE//TRANSLIT" : "//IGNORE"),
               kUcs2Native);
  }

 private:
  struct Slot {
    bool tried = false;
    iconv_t cd = kNotOpened;
    void Close() {
      if (cd != kNotOpened) iconv_close(cd);
      cd = kNotOpened;
    }
  };
  using Row = std::array<Slot, kMimeCharsetCount>;

  static iconv_t Get(Row& row, TMimeCharset charset, const std::string& to,
                     const std::string& from) {
    // A value outside the enumeration is written as ISO-8859-1 (see
    // CharsetName), so it shares that slot.
    size_t ordinal = static_cast<size_t>(charset);
    if (ordinal >= row.size()) ordinal = static_cast<size_t>(TMimeCharset::ISO_8859_1);
    Slot& slot = row[ordinal];
    if (!slot.tried) {
      slot.tried = true;
      slot.cd = iconv_open(to.c_str(), from.c_str());
    }
    if (slot.cd != kNotOpened) iconv(slot.cd, nullptr, nullptr, nullptr, nullptr);
    return slot.cd;
  }

  Row decode_;
  std::array<Row, 2> encode_;
};

DescriptorCache& Descriptors() {
  thread_local DescriptorCache cache;
  return cache;
}

// The loop of IconvConvertAll over any string type; `out` holds the room
// (its size) on entry and exactly what was produced on return.
template <class Out>
void ConvertInto(iconv_t cd, std::string_view input, size_t skipOnError, Out& out) {
  constexpr size_t kUnit = sizeof(typename Out::value_type);
  if (out.empty()) out.resize(1);
  size_t produced = 0;  // bytes
  char* in = const_cast<char*>(input.data());
  size_t inLeft = input.size();
  // One step: converts what it can (or, with no input, writes the closing
  // shift) and tells whether iconv stopped with an error.
  auto step = [&](bool closing, int& err) {
    char* outPtr = reinterpret_cast<char*>(out.data()) + produced;
    size_t outLeft = out.size() * kUnit - produced;
    const size_t r = closing ? iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                             : iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    err = errno;
    produced = out.size() * kUnit - outLeft;
    return r == static_cast<size_t>(-1);
  };
  int err = 0;
  bool retried = false;
  while (inLeft > 0) {
    const size_t before = inLeft;
    if (!step(false, err)) break;
    if (err == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    if (err != EILSEQ || inLeft == 0) break;  // EINVAL: an incomplete sequence at the end
    // //IGNORE may report a skipped sequence mid-way: go on from there, and
    // step over the input only when iconv makes no progress at all.
    if (inLeft == before && retried) {
      const size_t skip = inLeft < skipOnError ? inLeft : skipOnError;
      in += skip;
      inLeft -= skip;
    }
    retried = inLeft == before;
  }
  while (step(true, err) && err == E2BIG) out.resize(out.size() * 2);
  out.resize(produced / kUnit);
}

}  // namespace

bool IconvAvailable() {
  return true;
}

std::string IconvConvertAll(iconv_t cd, std::string_view input, size_t skipOnError,
                            size_t initialRoom) {
  std::string out(initialRoom, '\0');
  ConvertInto(cd, input, skipOnError, out);
  return out;
}

std::optional<std::u16string> IconvDecode(std::string_view text, TMimeCharset from) {
  const iconv_t cd = Descriptors().Decoder(from);
  if (cd == kNotOpened) return std::nullopt;
  // One unit per input byte holds every single-byte and UTF-8 text; the
  // room grows for anything else.
  std::u16string units(text.size() + 8, u'\0');
  ConvertInto(cd, text, 1, units);
  return units;
}

std::optional<std::string> IconvEncode(std::u16string_view units, TMimeCharset to,
                                       TTransliteration translit) {
  const iconv_t cd = Descriptors().Encoder(to, translit);
  if (cd == kNotOpened) return std::nullopt;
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
  ConvertInto(cd, bytes, sizeof(char16_t), out);
  if (closeUtf7 && !out.empty()) out.pop_back();
  return out;
}

}  // namespace kurno::mime
