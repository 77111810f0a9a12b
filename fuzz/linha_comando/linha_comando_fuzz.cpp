// The command-line splitter on arbitrary bytes: it must not fail, and the
// arguments it gives, quoted back the way Windows programs expect, must
// split into the same arguments again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/cmdline.h"

namespace {

// The inverse of the splitter's argument rules: in quotes, backslashes
// before a quote or the closing quote doubled, quotes escaped.
std::string Quote(const std::string& arg) {
  std::string out = "\"";
  size_t slashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    if (c == '"') {
      out.append(slashes * 2 + 1, '\\');
    } else {
      out.append(slashes, '\\');
    }
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, '\\');
  return out + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const auto args = kurno::cmdline::Split(line);
  if (args.size() > size / 2 + 1) std::abort();
  // The program name has no escape for a quote: only names without one
  // can be written back.
  if (args.empty() || args[0].find('"') != std::string::npos) return 0;
  std::string again = "\"" + args[0] + "\"";
  for (size_t i = 1; i < args.size(); ++i) again += " " + Quote(args[i]);
  if (kurno::cmdline::Split(again) != args) std::abort();
  return 0;
}
