#include <windows.h>

#include "platform/pe_version.h"
#include "platform/win32/wide.h"

namespace kurno::pe {
namespace {

// A regular file read at offsets: only the headers and the version resource
// are read, never the whole program.
class FileSource : public ByteSource {
 public:
  explicit FileSource(HANDLE h, uint64_t size) : h_(h), size_(size) {}
  ~FileSource() override { CloseHandle(h_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  uint64_t Size() const override { return size_; }
  bool Read(uint64_t offset, void* out, size_t n) const override {
    if (offset > size_ || n > size_ - offset) return false;
    auto* p = static_cast<char*>(out);
    while (n > 0) {
      // The offset goes with each read, so no shared file position is moved.
      OVERLAPPED at{};
      at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
      at.OffsetHigh = static_cast<DWORD>(offset >> 32);
      const DWORD want = n > 0x10000000 ? 0x10000000 : static_cast<DWORD>(n);
      DWORD got = 0;
      if (!ReadFile(h_, p, want, &got, &at) || got == 0) return false;
      p += got;
      n -= got;
      offset += got;
    }
    return true;
  }

 private:
  HANDLE h_;
  uint64_t size_;
};

}  // namespace

Result<FileVersion> ReadFileVersionOfFile(const std::string& path) {
  Result<std::wstring> wide = win32::WidePath(path);
  if (!wide) return wide.error();
  // Others may go on reading and writing the program (it may be running).
  HANDLE h = CreateFileW(wide->c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const Error e = win32::LastError();
    // A folder is refused with "access denied"; say what it is instead.
    const DWORD a = GetFileAttributesW(wide->c_str());
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) {
      return win32::WinError(ERROR_DIRECTORY);
    }
    return e;
  }
  LARGE_INTEGER size;
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return Error{ErrorKind::kInvalidInput, "Not a regular file"};
  }
  if (!GetFileSizeEx(h, &size)) {
    const Error e = win32::LastError();
    CloseHandle(h);
    return e;
  }
  FileSource f(h, static_cast<uint64_t>(size.QuadPart));
  return ReadFileVersion(f);
}

}  // namespace kurno::pe
