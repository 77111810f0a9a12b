#include <windows.h>
// windows.h maps these names onto its own functions; here they are ours.
#undef DeleteFile

#include <fcntl.h>
#include <io.h>

#include <vector>

#include "platform/folder_path.h"
#include "platform/folder_search.h"
#include "platform/win32/wide.h"

// The folder is held open by a handle (kept as a C run-time descriptor, as
// the POSIX side keeps its own), so the listing is of the folder as it was
// opened; entries are opened by name inside it without following a link.
namespace kurno::folder {
namespace {

bool ValidPath(std::string_view p) {
  return !p.empty() && p.find('\0') == std::string_view::npos;
}

// A name that stays inside the folder: one component (no separator, no drive
// or stream colon), not the folder itself nor its parent.
bool ValidName(const std::string& n) {
  return !n.empty() && n != "." && n != ".." && n.find_first_of("\\/:") == std::string::npos &&
         n.find('\0') == std::string::npos;
}

HANDLE HandleOf(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// The folder's own path, from its handle.
Result<std::wstring> PathOf(int fd) {
  std::wstring out(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(HandleOf(fd), out.data(), static_cast<DWORD>(out.size()), 0);
  if (n >= out.size()) {
    out.resize(n + 1);
    n = GetFinalPathNameByHandleW(HandleOf(fd), out.data(), static_cast<DWORD>(out.size()), 0);
  }
  if (n == 0 || n >= out.size()) return win32::LastError();
  out.resize(n);
  if (out.back() != L'\\') out.push_back(L'\\');
  return out;
}

// An entry of the folder opened as itself: a link is not followed.
Result<HANDLE> OpenEntry(int fd, const std::string& name, DWORD access) {
  if (!ValidName(name)) return MakeError(ErrorKind::kInvalidInput, "The file name is invalid.");
  Result<std::wstring> dir = PathOf(fd);
  if (!dir) return dir.error();
  const std::wstring path = *dir + win32::Widen(name);
  HANDLE h = CreateFileW(
      path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return win32::LastError();
  return h;
}

EntryType TypeOf(DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return EntryType::kLink;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryType::kFolder;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return EntryType::kOther;
  return EntryType::kFile;
}

std::time_t ToTime(const FILETIME& ft) {
  const long long ticks = static_cast<long long>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime;
  return static_cast<std::time_t>(ticks / 10000000LL - 11644473600LL);
}

}  // namespace

namespace detail {

std::pair<std::string, std::string> SplitPath(std::string_view path) {
  const size_t slash = path.find_last_of("\\/");
  if (slash == std::string_view::npos) return {".", std::string(path)};
  // "C:\name" and "\name" keep their root.
  const bool root = slash == 0 || (slash == 2 && path[1] == ':');
  return {std::string(path.substr(0, root ? slash + 1 : slash)),
          std::string(path.substr(slash + 1))};
}

Error NoSuchFile() {
  return win32::WinError(ERROR_FILE_NOT_FOUND);
}

}  // namespace detail

Result<Folder> Folder::Open(std::string_view path) {
  if (!ValidPath(path)) return MakeError(ErrorKind::kNotFound, "The folder name is invalid.");
  const std::wstring wide = win32::Widen(path);
  HANDLE h = CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return win32::LastError();
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info) ||
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(h);
    // A file where the folder should be: no folder by that name, as on the
    // other side.
    Error e = win32::WinError(ERROR_DIRECTORY);
    e.kind = ErrorKind::kNotFound;
    return e;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY);
  if (fd < 0) {
    CloseHandle(h);
    return MakeError(ErrorKind::kIo, "Too many open files");
  }
  return Folder(fd);
}

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) _close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

Folder::~Folder() {
  if (fd_ >= 0) _close(fd_);
}

Result<std::vector<Entry>> Folder::Entries() const {
  std::vector<Entry> entries;
  // Aligned for the records the system writes into it.
  std::vector<LONGLONG> buffer(64 * 1024 / sizeof(LONGLONG));
  // Each listing starts from the beginning.
  FILE_INFO_BY_HANDLE_CLASS cls = FileIdBothDirectoryRestartInfo;
  for (;;) {
    if (!GetFileInformationByHandleEx(HandleOf(fd_), cls, buffer.data(),
                                      static_cast<DWORD>(buffer.size() * sizeof(LONGLONG)))) {
      const DWORD e = GetLastError();
      if (e == ERROR_NO_MORE_FILES) break;
      return win32::WinError(e);
    }
    cls = FileIdBothDirectoryInfo;
    const auto* p = reinterpret_cast<const unsigned char*>(buffer.data());
    for (;;) {
      const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(p);
      entries.push_back(Entry{
          win32::Narrow(std::wstring_view(info->FileName, info->FileNameLength / sizeof(wchar_t))),
          TypeOf(info->FileAttributes)});
      if (info->NextEntryOffset == 0) break;
      p += info->NextEntryOffset;
    }
  }
  return entries;
}

Result<std::time_t> Folder::LastWriteTime(const std::string& name) const {
  Result<HANDLE> h = OpenEntry(fd_, name, FILE_READ_ATTRIBUTES);
  if (!h) return h.error();
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(*h, &info);
  const Error e = ok ? Error{} : win32::LastError();
  CloseHandle(*h);
  if (!ok) return e;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    return MakeError(ErrorKind::kInvalidInput, "It is a folder.");
  }
  return ToTime(info.ftLastWriteTime);
}

Status Folder::DeleteFile(const std::string& name) const {
  Result<HANDLE> h = OpenEntry(fd_, name, DELETE | FILE_READ_ATTRIBUTES);
  if (!h) return h.error();
  BY_HANDLE_FILE_INFORMATION info;
  Status result = Success();
  if (!GetFileInformationByHandle(*h, &info)) {
    result = win32::LastError();
  } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    // A folder, or a link to one, is no file: it stays.
    result = win32::WinError(ERROR_DIRECTORY);
  } else {
    // The entry opened above is the one deleted: a name swapped in between
    // cannot redirect the delete.
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (!SetFileInformationByHandle(*h, FileDispositionInfo, &disposition, sizeof disposition)) {
      result = win32::LastError();
    }
  }
  CloseHandle(*h);
  return result;
}

}  // namespace kurno::folder
