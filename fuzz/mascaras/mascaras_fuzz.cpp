// The masks splitter and the folder-search matcher on arbitrary bytes: the
// first byte chooses where the masks text ends and the name begins. Besides
// running clean, the matcher must ignore ASCII letter case, "*" and "*.*"
// must match every name, and a mask without wildcards or dots must match
// the name it spells.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/ascii.h"
#include "platform/mask_list.h"
#include "platform/name_mask.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t cut = rest.size() * data[0] / 256;
  const std::string_view texto = rest.substr(0, cut);
  const std::string name(rest.substr(cut));

  const auto masks = kurno::masks::SplitMasks(texto);
  if (masks.size() > texto.size() + 1) std::abort();
  for (const std::string& m : masks) {
    if (m.size() > texto.size()) std::abort();
    const kurno::masks::NameMask mask(m);
    if (mask.Matches(name) != mask.Matches(kurno::ascii::Upper(name))) std::abort();
    if (mask.Matches(name) != mask.Matches(kurno::ascii::Lower(name))) std::abort();
  }
  if (!kurno::masks::NameMask("*").Matches(name)) std::abort();
  if (!kurno::masks::NameMask("*.*").Matches(name)) std::abort();
  if (!name.empty() && name.find_first_of("*?.") == std::string::npos &&
      !kurno::masks::NameMask(name).Matches(name)) {
    std::abort();
  }
  // The whole text as one mask, quoted or not, against the name.
  kurno::masks::NameMask(texto).Matches(name);
  return 0;
}
