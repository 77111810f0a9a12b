#pragma once
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

// Reading a folder's entries and acting on them by name, relative to the
// folder as it was opened: a name is never resolved through a symbolic link
// to somewhere else, so a listing stays in its folder and a delete never
// reaches through a link.
namespace kurno::folder {

enum class EntryType { kFile, kFolder, kLink, kOther };

struct Entry {
  std::string name;  // the name's bytes as the file system holds them
  EntryType type;
};

class Folder {
 public:
  // kNotFound when the path names no folder.
  static Result<Folder> Open(std::string_view path);
  Folder(Folder&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Folder& operator=(Folder&& other) noexcept;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder();

  // Every entry, hidden ones and the entries "." and ".." included, in the
  // order the file system gives them.
  Result<std::vector<Entry>> Entries() const;

  // The entry's last-write time, in seconds since the epoch. A link gives
  // its own time (it is not followed); a folder has none (kInvalidInput),
  // and an entry that is gone gives kNotFound.
  Result<std::time_t> LastWriteTime(const std::string& name) const;

  // Deletes a file entry. A folder, or a link to one, stays (kExists); a
  // link to a file is removed itself, never what it points to.
  Status DeleteFile(const std::string& name) const;

 private:
  explicit Folder(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Deletes the file at `path` (its last component relative to its folder, as
// above). kNotFound when there is none.
Status DeleteFile(std::string_view path);

// The entry of the folder of `path` whose name equals the last component of
// `path` without regard to ASCII letter case, preferring the exact name;
// nothing when there is none. For files that hosts name in any case on a
// file system that tells case apart.
Result<std::string> FindFileNoCase(std::string_view path);

}  // namespace kurno::folder
