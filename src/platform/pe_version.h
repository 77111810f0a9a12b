#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The file version of a Windows program, read from its PE version resource
// (the fixed file-information block), so that it can be read on any platform.
// 32-bit (PE32) and 64-bit (PE32+) files; any malformed input gives no version.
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
std::optional<FileVersion> ReadFileVersion(std::string_view bytes);
std::optional<FileVersion> ReadFileVersion(const ByteSource& source);
// The version of the program file at `path` (read in pieces, not whole).
std::optional<FileVersion> ReadFileVersionOfFile(const std::string& path);

}  // namespace kurno::pe
