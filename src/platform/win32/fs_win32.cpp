#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/fs.h"
#include "platform/win32/temp_name.h"
#include "platform/win32/wide.h"

namespace kurno::fs {
namespace {

using win32::LastError;
using win32::WidePath;

bool IsSeparator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

// Attributes of what the path names, a link followed to its target
// (GetFileAttributes alone describes the link itself).
bool AttributesOf(std::string_view path, DWORD& attributes) {
  Result<std::wstring> wide = WidePath(path);
  if (!wide) return false;
  attributes = GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
  HANDLE h = CreateFileW(wide->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;  // a dangling link names nothing
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  if (ok) attributes = info.dwFileAttributes;
  return ok;
}

// The length of the part of a path that no folder can be created for: "C:",
// "C:\", "\\server\share\" or "\\?\C:\".
size_t RootLength(const std::wstring& p) {
  if (p.rfind(L"\\\\?\\", 0) == 0) {
    return p.size() >= 7 && p[5] == L':' ? 7 : 4;
  }
  if (p.size() >= 2 && p[1] == L':') return p.size() >= 3 && IsSeparator(p[2]) ? 3 : 2;
  if (p.size() >= 2 && IsSeparator(p[0]) && IsSeparator(p[1])) {
    size_t server = p.find_first_of(L"\\/", 2);
    if (server == std::wstring::npos) return p.size();
    size_t share = p.find_first_of(L"\\/", server + 1);
    return share == std::wstring::npos ? p.size() : share + 1;
  }
  return IsSeparator(p.empty() ? L'\0' : p[0]) ? 1 : 0;
}

bool WideDirectoryExists(const std::wstring& p) {
  const DWORD a = GetFileAttributesW(p.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

Status ForceWide(std::wstring p) {
  const size_t root = RootLength(p);
  while (p.size() > root && IsSeparator(p.back())) p.pop_back();
  if (p.size() <= root || WideDirectoryExists(p)) {
    if (WideDirectoryExists(p)) return Success();
    return win32::WinError(ERROR_PATH_NOT_FOUND);
  }
  const size_t slash = p.find_last_of(L"\\/");
  if (slash != std::wstring::npos && slash + 1 > root) {
    Status parent = ForceWide(p.substr(0, slash));
    if (!parent) return parent;
  }
  if (CreateDirectoryW(p.c_str(), nullptr) || WideDirectoryExists(p)) return Success();
  return LastError();
}

// The file a write must replace: a symbolic link is resolved to the file it
// points to, so that the link stays as it was.
Result<std::wstring> WriteTarget(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
  HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  std::wstring out(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(h, out.data(), static_cast<DWORD>(out.size()), 0);
  if (n >= out.size()) {
    out.resize(n + 1);
    n = GetFinalPathNameByHandleW(h, out.data(), static_cast<DWORD>(out.size()), 0);
  }
  const Error e = n == 0 ? LastError() : Error{};
  CloseHandle(h);
  if (n == 0 || n >= out.size()) return e;
  out.resize(n);
  return out;
}

// A new file beside `target`, created exclusively: a name that is taken is
// passed over, up to a bound.
HANDLE CreateTempBeside(const std::wstring& target, std::wstring& temp) {
  constexpr int kTries = 100;
  for (int i = 0; i < kTries; ++i) {
    temp = target + L".~" + win32::RandomSuffix();
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) return h;
    const DWORD e = GetLastError();
    if (e != ERROR_FILE_EXISTS && e != ERROR_ALREADY_EXISTS) return h;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

bool WriteAll(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD want = bytes.size() > 0x10000000 ? 0x10000000 : static_cast<DWORD>(bytes.size());
    DWORD done = 0;
    if (!WriteFile(h, bytes.data(), want, &done, nullptr)) return false;
    bytes.remove_prefix(done);
  }
  return true;
}

// Moves the finished temporary over the target. While another writer's
// move over the same target is under way, Windows refuses this one with
// "access denied" or a sharing violation for a moment: tried again, a
// bounded number of times. A read-only target is refused for good at once.
bool ReplaceWith(const std::wstring& temp, const std::wstring& target, DWORD targetAttributes) {
  constexpr int kTries = 200;
  const bool readOnly =
      targetAttributes != INVALID_FILE_ATTRIBUTES && (targetAttributes & FILE_ATTRIBUTE_READONLY);
  for (int i = 1;; ++i) {
    if (MoveFileExW(temp.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    const DWORD e = GetLastError();
    if (readOnly || i == kTries || (e != ERROR_ACCESS_DENIED && e != ERROR_SHARING_VIOLATION)) {
      SetLastError(e);
      return false;
    }
    Sleep(i < 20 ? 0 : 1);
  }
}

}  // namespace

bool FileExists(std::string_view path) {
  DWORD a = 0;
  return AttributesOf(path, a) && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(std::string_view path) {
  DWORD a = 0;
  return AttributesOf(path, a) && (a & FILE_ATTRIBUTE_DIRECTORY);
}

Status ForceDirectories(std::string_view path) {
  Result<std::wstring> wide = WidePath(path);
  if (!wide) return wide.error();
  return ForceWide(std::move(*wide));
}

Result<std::string> ReadWholeFile(std::string_view path) {
  Result<std::wstring> wide = WidePath(path);
  if (!wide) return wide.error();
  HANDLE h = CreateFileW(wide->c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const Error e = LastError();
    // Opening a folder as a file is refused with "access denied"; say what
    // it is instead.
    if (DirectoryExists(path)) return win32::WinError(ERROR_DIRECTORY);
    return e;
  }
  // Devices and pipes are refused: they could make the whole-file read
  // endless.
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return Error{ErrorKind::kInvalidInput, "Not a regular file"};
  }
  std::string out;
  LARGE_INTEGER size;
  if (GetFileSizeEx(h, &size) && size.QuadPart > 0) out.reserve(static_cast<size_t>(size.QuadPart));
  char buf[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(h, buf, sizeof buf, &got, nullptr)) {
      const Error e = LastError();
      CloseHandle(h);
      return e;
    }
    if (got == 0) break;
    out.append(buf, got);
  }
  CloseHandle(h);
  return out;
}

Status WriteWholeFileAtomic(std::string_view path, std::string_view bytes) {
  Result<std::wstring> wide = WidePath(path);
  if (!wide) return wide.error();
  Result<std::wstring> target = WriteTarget(*wide);
  if (!target) return target.error();
  const DWORD old = GetFileAttributesW(target->c_str());
  if (old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_DIRECTORY)) {
    return win32::WinError(ERROR_DIRECTORY);
  }
  std::wstring temp;
  HANDLE h = CreateTempBeside(*target, temp);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  bool ok = WriteAll(h, bytes);
  DWORD saved = ok ? 0 : GetLastError();
  if (!CloseHandle(h) && ok) {
    ok = false;
    saved = GetLastError();
  }
  // The replacement keeps the replaced file's hidden and system marks; a
  // read-only file stays protected, as the move over it is refused.
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  if (ok && old != INVALID_FILE_ATTRIBUTES && (old & kKept)) {
    SetFileAttributesW(temp.c_str(), old & kKept);
  }
  if (ok && !ReplaceWith(temp, *target, old)) {
    ok = false;
    saved = GetLastError();
  }
  if (!ok) {
    DeleteFileW(temp.c_str());
    return win32::WinError(saved);
  }
  return Success();
}

}  // namespace kurno::fs
