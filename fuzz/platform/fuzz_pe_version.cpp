// The PE version reader on arbitrary bytes: a version or nothing, never a
// read outside the buffer.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/pe_version.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto v =
      kurno::pe::ReadFileVersion(std::string_view(reinterpret_cast<const char*>(data), size));
  if (v) (void)v->Text();
  return 0;
}
