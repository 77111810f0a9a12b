#include <windows.h>

#include <vector>

#include "platform/codepage.h"
#include "platform/collation.h"

// The name order as the system's own sort keys for Portuguese (Brazil): the
// order a Windows listing shows.
namespace kurno::collation {
namespace {

class WinSortKeys : public SortKeys {
 public:
  explicit WinSortKeys(DWORD flags) : flags_(flags) {}

  void Append(std::string_view utf8, std::string& key) override {
    // Our own decoding, so that an invalid byte counts as U+FFFD here too.
    text_.clear();
    size_t pos = 0;
    while (pos < utf8.size()) {
      const char32_t c = codepage::NextCodePoint(utf8, pos);
      if (c >= 0x10000) {
        text_.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
        text_.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
      } else {
        text_.push_back(static_cast<wchar_t>(c));
      }
    }
    const int n = static_cast<int>(text_.size());
    int len =
        n == 0 ? 0
               : LCMapStringEx(L"pt-BR", flags_, text_.data(), n, nullptr, 0, nullptr, nullptr, 0);
    bytes_.resize(len > 0 ? static_cast<size_t>(len) : 0);
    if (len > 0) {
      len = LCMapStringEx(L"pt-BR", flags_, text_.data(), n,
                          reinterpret_cast<wchar_t*>(bytes_.data()), len, nullptr, nullptr, 0);
    }
    // The key ends with its only zero byte (an empty text gets that byte
    // alone), so whatever follows it counts only between equal keys.
    if (len > 0) {
      key.append(reinterpret_cast<const char*>(bytes_.data()), static_cast<size_t>(len) - 1);
    }
    key.push_back('\0');
    key.append(utf8);
  }

 private:
  DWORD flags_;
  std::vector<wchar_t> text_;
  std::vector<unsigned char> bytes_;
};

}  // namespace

Result<std::unique_ptr<SortKeys>> OpenNameOrder(LetterCase letterCase) {
  // The default word sort gives hyphens and apostrophes less weight than
  // letters; accents count, letter case only when asked.
  DWORD flags = LCMAP_SORTKEY;
  if (letterCase == LetterCase::kIgnored) flags |= LINGUISTIC_IGNORECASE;
  const wchar_t probe = L'a';
  if (LCMapStringEx(L"pt-BR", flags, &probe, 1, nullptr, 0, nullptr, nullptr, 0) == 0) {
    return MakeError(ErrorKind::kUnsupported, "The collation for pt-BR cannot be opened");
  }
  return std::unique_ptr<SortKeys>(new WinSortKeys(flags));
}

}  // namespace kurno::collation
