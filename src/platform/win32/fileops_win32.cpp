/*
 * Copies, moves, deletes and inspects files through the wide-character Windows API, taking UTF-8
 * paths and returning errors that name the path. A copy goes to a temporary name beside the
 * destination and is then renamed over it in one step. Deletion walks folders depth-first without
 * entering links or mount points. It refuses drive roots and the user's profile and the folders
 * above it, and accepts a wildcard in the last name. Two paths name the same file when their
 * volume serial and file index match.
 */
#include <windows.h>
// windows.h maps these names onto its own functions; here they are ours.
#undef CopyFile
#undef MoveFile

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/fileops.h"
#include "platform/name_mask.h"
#include "platform/win32/temp_name.h"
#include "platform/win32/wide.h"

namespace kurno::fileops {
namespace {

// Folders nested deeper than this are reported as an error instead of being entered.
constexpr int kMaxDepth = 256;

// An embedded NUL would end the wide path early at the system call, so a different name would be
// used.
bool ValidPath(std::string_view p) {
  return !p.empty() && p.find('\0') == std::string_view::npos;
}

Error InvalidPath(std::string_view path) {
  return Error{ErrorKind::kInvalidInput, path.empty()
                                             ? std::string("The file name is empty.")
                                             : "The file name is invalid: " + std::string(path)};
}

// The system's error in the context of the path it concerns.
Error PathError(DWORD code, const std::wstring& path) {
  Error e = win32::WinError(code);
  // A move across volumes, for example of a folder, is reported as unsupported rather than as a
  // plain failure.
  if (code == ERROR_NOT_SAME_DEVICE) e.kind = ErrorKind::kUnsupported;
  e.message += ": " + win32::Narrow(path);
  return e;
}

// What the path names, a link followed (false when nothing is there).
bool InfoOf(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
  // Access 0 with backup semantics opens folders as well as files, only to read their information.
  // Without FILE_FLAG_OPEN_REPARSE_POINT a link is followed to its target.
  HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool ok = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  return ok;
}

std::time_t ToTime(const FILETIME& ft) {
  // FILETIME counts 100 ns ticks since 1601. Dividing by 10^7 gives seconds, and 11644473600 s
  // moves the origin to 1970, so the 1970 tick count gives 0.
  const long long ticks = static_cast<long long>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime;
  return static_cast<std::time_t>(ticks / 10000000LL - 11644473600LL);
}

// The length of the root of a path: "C:\", "C:", "\\server\share\", "\".
size_t RootLength(const std::wstring& p) {
  auto sep = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  // "C:\x" gives 3 and "C:x" gives 2. "\\srv\share\d" gives 11, up to the separator after the
  // share, while "\\srv" alone counts whole. "\x" gives 1.
  if (p.size() >= 2 && p[1] == L':') return p.size() >= 3 && sep(p[2]) ? 3 : 2;
  if (p.size() >= 2 && sep(p[0]) && sep(p[1])) {
    const size_t server = p.find_first_of(L"\\/", 2);
    if (server == std::wstring::npos) return p.size();
    const size_t share = p.find_first_of(L"\\/", server + 1);
    return share == std::wstring::npos ? p.size() : share + 1;
  }
  return !p.empty() && sep(p[0]) ? 1 : 0;
}

// The full path, separators as "\", no separator at the end (but a root's).
std::wstring FullPath(const std::wstring& p) {
  // The first call returns the size including the NUL, and the second returns the length without
  // it. When sizing fails, the path is used as given.
  DWORD n = GetFullPathNameW(p.c_str(), 0, nullptr, nullptr);
  if (n == 0) return p;
  std::wstring out(n, L'\0');
  n = GetFullPathNameW(p.c_str(), n, out.data(), nullptr);
  out.resize(n);
  // "C:\a\" becomes "C:\a", while "C:\" keeps its root separator.
  while (out.size() > RootLength(out) && (out.back() == L'\\' || out.back() == L'/'))
    out.pop_back();
  return out;
}

// The shell refuses a drive root; so are the user's profile folder and the
// folders that hold it.
bool Protected(const std::wstring& path) {
  const std::wstring full = FullPath(path);
  // A drive root (or a bare "C:") is always protected.
  if (full.size() <= RootLength(full)) return true;
  const wchar_t* profile = _wgetenv(L"USERPROFILE");
  // Without USERPROFILE only roots are protected.
  if (!profile || !*profile) return false;
  const std::wstring home = FullPath(profile);
  if (CompareStringOrdinal(home.c_str(), -1, full.c_str(), -1, TRUE) == CSTR_EQUAL) return true;
  if (home.size() <= full.size() || (home[full.size()] != L'\\' && full.back() != L'\\')) {
    return false;
  }
  return CompareStringOrdinal(home.c_str(), static_cast<int>(full.size()), full.c_str(),
                              static_cast<int>(full.size()), TRUE) == CSTR_EQUAL;
}

// Deletes a tree while keeping only the first error. Every other entry is still tried.
class Deleter {
 public:
  Status Run(const std::wstring& path) {
    Delete(path, 0);
    return first_ ? Status(*first_) : Success();
  }

 private:
  void Note(DWORD code, const std::wstring& path) {
    if (!first_) first_ = PathError(code, path);
  }

  // A link (or mount point) is removed itself and never entered, so nothing
  // outside the tree, nor another volume mounted in it, is reached.
  void Delete(const std::wstring& path, int depth) {
    // Attributes are read without following a link, so FILE_ATTRIBUTE_REPARSE_POINT shows the link
    // itself.
    const DWORD a = GetFileAttributesW(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return Note(GetLastError(), path);
    const bool folder = a & FILE_ATTRIBUTE_DIRECTORY;
    // The silent delete removes read-only entries too.
    if (a & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), a & ~FILE_ATTRIBUTE_READONLY);
    if (!folder) {
      if (!DeleteFileW(path.c_str())) Note(GetLastError(), path);
      return;
    }
    // A reparse point folder is not listed; RemoveDirectoryW below removes the link, leaving its
    // target untouched.
    if (!(a & FILE_ATTRIBUTE_REPARSE_POINT)) {
      if (depth >= kMaxDepth) return Note(ERROR_CANT_RESOLVE_FILENAME, path);
      WIN32_FIND_DATAW found;
      HANDLE h = FindFirstFileExW((path + L"\\*").c_str(), FindExInfoBasic, &found,
                                  FindExSearchNameMatch, nullptr, 0);
      if (h == INVALID_HANDLE_VALUE) return Note(GetLastError(), path);
      // Names are collected and the search is closed before any delete, so the folder is not
      // changed while it is being listed.
      std::vector<std::wstring> names;
      do {
        const std::wstring n = found.cFileName;
        if (n != L"." && n != L"..") names.push_back(n);
      } while (FindNextFileW(h, &found));
      FindClose(h);
      for (const std::wstring& n : names) Delete(path + L"\\" + n, depth + 1);
    }
    // The folder goes last, after its content. If a child remained, this fails, but the child's
    // earlier error is the one kept.
    if (!RemoveDirectoryW(path.c_str())) Note(GetLastError(), path);
  }

  std::optional<Error> first_;
};

Status DeleteOne(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return PathError(GetLastError(), path);
  // Only folders are checked for protection. A file is deleted without the check.
  if ((a & FILE_ATTRIBUTE_DIRECTORY) && Protected(path)) {
    return Error{ErrorKind::kAccess, "Refused: a root or home folder: " + win32::Narrow(path)};
  }
  return Deleter().Run(path);
}

}  // namespace

Status CopyFile(std::string_view from, std::string_view to) {
  if (!ValidPath(from)) return InvalidPath(from);
  if (!ValidPath(to)) return InvalidPath(to);
  const std::wstring src = win32::Widen(from);
  const std::wstring dst = win32::Widen(to);
  BY_HANDLE_FILE_INFORMATION in;
  if (!InfoOf(src, in)) return PathError(GetLastError(), src);
  if (in.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    return Error{ErrorKind::kInvalidInput, "Not a regular file: " + std::string(from)};
  }
  BY_HANDLE_FILE_INFORMATION out;
  // The destination's identity is compared first: when it is the source itself, nothing is copied.
  if (InfoOf(dst, out)) {
    if (out.dwVolumeSerialNumber == in.dwVolumeSerialNumber &&
        out.nFileIndexHigh == in.nFileIndexHigh && out.nFileIndexLow == in.nFileIndexLow) {
      return Success();
    }
    if (out.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      return PathError(ERROR_ALREADY_EXISTS, dst);
    // An existing read-only destination is refused rather than replaced.
    if (out.dwFileAttributes & FILE_ATTRIBUTE_READONLY) return PathError(ERROR_ACCESS_DENIED, dst);
  }
  // The system's copy (contents, attributes and times) into a new name beside
  // the destination, then one rename over it.
  std::wstring temp;
  // COPY_FILE_FAIL_IF_EXISTS keeps the copy from overwriting anything. A name collision tries
  // another random suffix, up to 100 times, while any other error stops at once.
  for (int i = 0; i < 100; ++i) {
    temp = dst + L".~" + win32::RandomSuffix();
    if (CopyFileExW(src.c_str(), temp.c_str(), nullptr, nullptr, nullptr,
                    COPY_FILE_FAIL_IF_EXISTS)) {
      break;
    }
    const DWORD e = GetLastError();
    if (e != ERROR_FILE_EXISTS && e != ERROR_ALREADY_EXISTS) return PathError(e, dst);
    temp.clear();
  }
  // All 100 names were taken.
  if (temp.empty()) return PathError(ERROR_FILE_EXISTS, dst);
  // MOVEFILE_WRITE_THROUGH returns only once the rename has reached the disk. On failure the
  // temporary copy is removed after its attributes are reset, since the copy may have carried
  // read-only from the source.
  if (!MoveFileExW(temp.c_str(), dst.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD e = GetLastError();
    SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(temp.c_str());
    return PathError(e, dst);
  }
  return Success();
}

// Without MOVEFILE_REPLACE_EXISTING the system refuses an existing target in
// the same step as the move. A file may be copied to another volume; a
// folder may not.
Status MoveFile(std::string_view from, std::string_view to) {
  if (!ValidPath(from)) return InvalidPath(from);
  if (!ValidPath(to)) return InvalidPath(to);
  const std::wstring src = win32::Widen(from);
  const std::wstring dst = win32::Widen(to);
  if (!MoveFileExW(src.c_str(), dst.c_str(), MOVEFILE_COPY_ALLOWED)) {
    const DWORD e = GetLastError();
    // The error names the destination when it already existed, and the source otherwise.
    return PathError(e, e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS ? dst : src);
  }
  return Success();
}

Status DeleteSilently(std::string_view path) {
  if (!ValidPath(path)) return InvalidPath(path);
  std::wstring p = win32::Widen(path);
  while (p.size() > RootLength(p) && (p.back() == L'\\' || p.back() == L'/')) p.pop_back();
  // The split falls at the last "\", "/" or ":", so "C:x" gives folder "C:" and name "x". A
  // trailing separator was removed first, so "C:\a\b\" gives name "b".
  const size_t slash = p.find_last_of(L"\\/:");
  const std::wstring folder = slash == std::wstring::npos ? std::wstring() : p.substr(0, slash + 1);
  const std::wstring last = p.substr(folder.size());
  // "C:\" leaves an empty name after its root and is refused, as are "." and "..".
  if (last.empty() || last == L"." || last == L"..") {
    return Error{ErrorKind::kAccess, "Refused: " + std::string(path)};
  }
  if (last.find_first_of(L"*?") == std::wstring::npos) return DeleteOne(p);

  // A mask: every matching entry of the folder, each as if named alone,
  // matched as the folder search matches names.
  const masks::NameMask mask(win32::Narrow(last));
  std::vector<std::wstring> matches;
  WIN32_FIND_DATAW found;
  // "*" lists the whole folder and the mask does the matching; an empty folder part lists the
  // current folder.
  HANDLE h = FindFirstFileExW((folder + L"*").c_str(), FindExInfoBasic, &found,
                              FindExSearchNameMatch, nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    // A folder with no entries at all ends as "no file matches" below.
    if (e != ERROR_FILE_NOT_FOUND) return PathError(e, folder);
  } else {
    do {
      const std::wstring n = found.cFileName;
      if (n != L"." && n != L".." && mask.Matches(win32::Narrow(n))) matches.push_back(n);
    } while (FindNextFileW(h, &found));
    FindClose(h);
  }
  if (matches.empty()) return Error{ErrorKind::kNotFound, "No file matches " + std::string(path)};
  std::optional<Error> first;
  // Each match is deleted on its own, with its own protection check; the first error is kept and
  // the rest still run.
  for (const std::wstring& n : matches) {
    Status s = DeleteOne(folder + n);
    if (!s && !first) first = s.error();
  }
  return first ? Status(*first) : Success();
}

bool SameFile(std::string_view a, std::string_view b) {
  if (!ValidPath(a) || !ValidPath(b)) return false;
  BY_HANDLE_FILE_INFORMATION x;
  BY_HANDLE_FILE_INFORMATION y;
  // Either path missing gives false.
  return InfoOf(win32::Widen(a), x) && InfoOf(win32::Widen(b), y) &&
         x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
         x.nFileIndexLow == y.nFileIndexLow;
}

Result<std::time_t> LastWriteTime(std::string_view path) {
  if (!ValidPath(path)) return InvalidPath(path);
  const std::wstring p = win32::Widen(path);
  BY_HANDLE_FILE_INFORMATION info;
  if (!InfoOf(p, info)) return PathError(GetLastError(), p);
  // Seconds since 1970, with the sub-second part dropped; a link is followed to its target.
  return ToTime(info.ftLastWriteTime);
}

}  // namespace kurno::fileops
