// The INI profile reader and writer on arbitrary file bytes: a write changes
// what it should and a read afterwards finds the written value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  (void)kurno::ini::GetString(bytes, "APP", "Versao_exe", "");
  (void)kurno::ini::GetSection(bytes, "app");
  // A UTF-16 file is rewritten whole; only the byte-level forms are checked.
  const bool utf16 = bytes.rfind("\xFF\xFE", 0) == 0 || bytes.rfind("\xFE\xFF", 0) == 0;
  if (kurno::ini::SetString(bytes, "APP", "Versao_exe", "1.2.3.4") && !utf16 &&
      bytes.rfind("\xEF\xBB\xBF", 0) != 0) {
    if (kurno::ini::GetString(bytes, "APP", "Versao_exe", "") != "1.2.3.4") __builtin_trap();
  }
  return 0;
}
