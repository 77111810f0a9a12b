// The name order through ICU's collator, opened with dlopen on first use: a
// program that links this file but never sorts does not load ICU at all.
#include <dlfcn.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>
#include <unicode/uvernum.h>

#include <mutex>
#include <vector>

#include "platform/collation.h"

namespace kurno::collation {
namespace {

#define KURNO_ICU_TEXT2(x) #x
#define KURNO_ICU_TEXT(x) KURNO_ICU_TEXT2(x)
// ICU's headers rename every entry point to carry the major version
// (ucol_open becomes ucol_open_72); the text of the expanded name is the
// symbol of the library the program was built against.
#define KURNO_ICU_SYMBOL(name) KURNO_ICU_TEXT(name)

constexpr const char* kLibrary = "libicui18n.so." KURNO_ICU_TEXT(U_ICU_VERSION_MAJOR_NUM);

struct Icu {
  decltype(&ucol_open) open = nullptr;
  decltype(&ucol_close) close = nullptr;
  decltype(&ucol_setStrength) setStrength = nullptr;
  decltype(&ucol_getSortKey) getSortKey = nullptr;
  decltype(&u_strFromUTF8WithSub) fromUtf8 = nullptr;
  std::string error;  // set when loading failed
};

template <typename F>
bool Bind(void* lib, const char* name, F& f) {
  f = reinterpret_cast<F>(::dlsym(lib, name));
  return f != nullptr;
}

const Icu& LoadIcu() {
  static Icu icu;
  static std::once_flag once;
  std::call_once(once, [] {
    void* lib = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* why = ::dlerror();
      icu.error = std::string("Cannot load ") + kLibrary + (why ? std::string(": ") + why : "");
      return;
    }
    // The library stays loaded for the rest of the run: keys already handed
    // out were made by it, and unloading ICU at exit gains nothing.
    const bool ok = Bind(lib, KURNO_ICU_SYMBOL(ucol_open), icu.open) &&
                    Bind(lib, KURNO_ICU_SYMBOL(ucol_close), icu.close) &&
                    Bind(lib, KURNO_ICU_SYMBOL(ucol_setStrength), icu.setStrength) &&
                    Bind(lib, KURNO_ICU_SYMBOL(ucol_getSortKey), icu.getSortKey) &&
                    Bind(lib, KURNO_ICU_SYMBOL(u_strFromUTF8WithSub), icu.fromUtf8);
    if (!ok) icu.error = std::string("A collation function is missing from ") + kLibrary;
  });
  return icu;
}

// Windows gives hyphens and apostrophes less weight than letters ("coop",
// "co-op", "cooperar"): they are left out of the collation key, and the
// bytes appended after it order the names equal without them.
bool Weightless(UChar c) {
  return c == u'-' || c == u'\'';
}

class IcuSortKeys : public SortKeys {
 public:
  IcuSortKeys(const Icu& icu, UCollator* coll) : icu_(icu), coll_(coll) {}
  ~IcuSortKeys() override { icu_.close(coll_); }

  void Append(std::string_view utf8, std::string& key) override {
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = 0;
    text_.resize(utf8.size() + 1);
    icu_.fromUtf8(text_.data(), static_cast<int32_t>(text_.size()), &n, utf8.data(),
                  static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &err);
    if (U_FAILURE(err)) n = 0;  // cannot happen: UTF-16 never needs more units than UTF-8 bytes
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
      if (!Weightless(text_[i])) text_[kept++] = text_[i];
    }
    if (bytes_.size() < 64) bytes_.resize(256);
    int32_t len = icu_.getSortKey(coll_, text_.data(), kept, bytes_.data(),
                                  static_cast<int32_t>(bytes_.size()));
    if (len > static_cast<int32_t>(bytes_.size())) {
      bytes_.resize(static_cast<size_t>(len));
      len = icu_.getSortKey(coll_, text_.data(), kept, bytes_.data(), len);
    }
    // The key ends with its only zero byte, so whatever follows it counts
    // only between equal keys.
    key.append(reinterpret_cast<const char*>(bytes_.data()), static_cast<size_t>(len));
    key.append(utf8);
  }

 private:
  const Icu& icu_;
  UCollator* coll_;
  std::vector<UChar> text_;
  std::vector<uint8_t> bytes_;
};

}  // namespace

Result<std::unique_ptr<SortKeys>> OpenNameOrder(LetterCase letterCase) {
  const Icu& icu = LoadIcu();
  if (!icu.error.empty()) return MakeError(ErrorKind::kUnsupported, icu.error);
  UErrorCode err = U_ZERO_ERROR;
  UCollator* coll = icu.open("pt_BR", &err);
  if (U_FAILURE(err) || !coll) {
    return MakeError(ErrorKind::kUnsupported, "The collation for pt_BR cannot be opened");
  }
  // Secondary strength: accents count, letter case does not.
  icu.setStrength(coll, letterCase == LetterCase::kIgnored ? UCOL_SECONDARY : UCOL_TERTIARY);
  return std::unique_ptr<SortKeys>(new IcuSortKeys(icu, coll));
}

}  // namespace kurno::collation
