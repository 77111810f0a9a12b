#include "mail/mime/charset_iconv.h"

#include <iconv.h>

#include <cerrno>

namespace kurno::mime {
namespace {

constexpr const char kUcs2Be[] = "UCS-2BE";

class IconvHandle {
 public:
  IconvHandle(const std::string& to, const std::string& from)
      : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~IconvHandle() {
    if (ok()) iconv_close(cd_);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Four bytes of output for each byte of input, and a little more for the
// closing shift of a stateful encoding.
size_t DefaultRoom(size_t inputSize) {
  return inputSize * 4 + 16;
}

}  // namespace

std::string IconvConvertAll(iconv_t cd, std::string_view input, size_t skipOnError,
                            size_t initialRoom) {
  std::string out(initialRoom > 0 ? initialRoom : 1, '\0');
  size_t produced = 0;
  char* in = const_cast<char*>(input.data());
  size_t inLeft = input.size();
  // One step: converts what it can (or, with no input, writes the closing
  // shift) and tells whether iconv stopped with an error.
  auto step = [&](bool closing, int& err) {
    char* outPtr = out.data() + produced;
    size_t outLeft = out.size() - produced;
    const size_t r = closing ? iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                             : iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    err = errno;
    produced = out.size() - outLeft;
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
  out.resize(produced);
  return out;
}

std::optional<std::u16string> IconvDecode(std::string_view text, TMimeCharset from) {
  IconvHandle cd(std::string(kUcs2Be) + "//IGNORE", CharsetName(from));
  if (!cd.ok()) return std::nullopt;
  const std::string bytes = IconvConvertAll(cd.get(), text, 1, DefaultRoom(text.size()));
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>((static_cast<unsigned char>(bytes[2 * i]) << 8) |
                                     static_cast<unsigned char>(bytes[2 * i + 1]));
  }
  return units;
}

std::optional<std::string> IconvEncode(std::u16string_view units, TMimeCharset to,
                                       TTransliteration translit) {
  const char* suffix = translit == TTransliteration::kYes ? "//IGNORE//TRANSLIT" : "//IGNORE";
  IconvHandle cd(CharsetName(to) + suffix, kUcs2Be);
  if (!cd.ok()) return std::nullopt;
  // A UTF-7 encoder may leave its last Base64 run open; a "-" after the text
  // closes it and is taken off again.
  const bool closeUtf7 = to == TMimeCharset::UTF_7;
  std::string bytes;
  bytes.reserve(units.size() * 2 + 2);
  for (char16_t u : units) {
    bytes.push_back(static_cast<char>(u >> 8));
    bytes.push_back(static_cast<char>(u & 0xFF));
  }
  if (closeUtf7) bytes.append("\0-", 2);
  std::string out = IconvConvertAll(cd.get(), bytes, 2, DefaultRoom(bytes.size()));
  if (closeUtf7 && !out.empty()) out.pop_back();
  return out;
}

}  // namespace kurno::mime
