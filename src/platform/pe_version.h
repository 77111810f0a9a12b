#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"

// The file version of a Windows program, read from its PE version resource
// (the fixed file-information block), so that it can be read on any platform.
// 32-bit (PE32) and 64-bit (PE32+) files. Any malformed input, or a program
// without a version resource, gives an error of kind kInvalidInput; a file
// that cannot be opened, the system's error for it.
namespace kurno::pe {

struct FileVersion {
  uint32_t ms = 0;  // most significant: major << 16 | minor
  uint32_t ls = 0;  // least significant: release << 16 | build
  // Four decimal numbers joined by ".", as in "2.10.0.157".
  std::string Text() const;
};

// Random access to the bytes of a file, bounded by its size.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Reads exactly n bytes at `offset`; false when they are not all there.
  virtual bool Read(uint64_t offset, void* out, size_t n) const = 0;
};

// The version of the program in `bytes`.
Result<FileVersion> ReadFileVersion(std::string_view bytes);
Result<FileVersion> ReadFileVersion(const ByteSource& source);
// The version of the program file at `path` (read in pieces, not whole).
Result<FileVersion> ReadFileVersionOfFile(const std::string& path);

}  // namespace kurno::pe
