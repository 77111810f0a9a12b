/*
 * Gives each thread its own iconv descriptors. CachedDescriptor reaches a thread_local
 * DescriptorCache, whose Get keys the pair of names, opens the pair on first use and resets its
 * shift state on every call. The destructor closes every opened descriptor when the thread ends.
 */
#include "platform/text/iconv_text.h"

#include <string>
#include <unordered_map>

namespace kurno::text {
namespace {

// Keys are "to" NUL "from"; looked up without building a string per call.
struct KeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

class DescriptorCache {
 public:
  DescriptorCache() = default;
  ~DescriptorCache() {
    for (auto& [key, cd] : open_) {
      if (cd != kNoDescriptor) iconv_close(cd);
    }
  }
  DescriptorCache(const DescriptorCache&) = delete;
  DescriptorCache& operator=(const DescriptorCache&) = delete;

  iconv_t Get(std::string_view to, std::string_view from) {
    // The NUL separator keeps pairs such as "ab"+"c" and "a"+"bc" from sharing one key.
    key_.assign(to).push_back('\0');
    key_.append(from);
    auto it = open_.find(std::string_view(key_));
    if (it == open_.end()) {
      const std::string toName(to);
      const std::string fromName(from);
      // kNoDescriptor is stored as well, so a pair iconv refused is never opened again.
      it = open_.emplace(key_, iconv_open(toName.c_str(), fromName.c_str())).first;
    }
    // The all-null iconv call returns the descriptor to its initial state, so nothing carries over
    // from the last conversion.
    if (it->second != kNoDescriptor) iconv(it->second, nullptr, nullptr, nullptr, nullptr);
    return it->second;
  }

 private:
  std::unordered_map<std::string, iconv_t, KeyHash, std::equal_to<>> open_;
  std::string key_;  // reused for every look-up
};

}  // namespace

iconv_t CachedDescriptor(std::string_view to, std::string_view from) {
  thread_local DescriptorCache cache;
  return cache.Get(to, from);
}

}  // namespace kurno::text
