// The parts of the folder search that are the same on every platform: they
// work through Folder and the platform's path split.
#include "platform/folder_search.h"

#include "platform/ascii.h"
#include "platform/folder_path.h"

namespace kurno::folder {
namespace {

bool ValidPath(std::string_view p) {
  return !p.empty() && p.find('\0') == std::string_view::npos;
}

}  // namespace

Status DeleteFile(std::string_view path) {
  if (!ValidPath(path)) return MakeError(ErrorKind::kNotFound, "The file name is invalid.");
  auto [dir, name] = detail::SplitPath(path);
  auto folder = Folder::Open(dir);
  if (!folder) return folder.error();
  return folder->DeleteFile(name);
}

Result<std::string> FindFileNoCase(std::string_view path) {
  if (!ValidPath(path)) return MakeError(ErrorKind::kNotFound, "The file name is invalid.");
  auto [dir, name] = detail::SplitPath(path);
  auto folder = Folder::Open(dir);
  if (!folder) return folder.error();
  auto entries = folder->Entries();
  if (!entries) return entries.error();
  // The exact name first; among names that differ only in case, the first
  // in byte order, so that the choice does not depend on the folder's order.
  const std::string* best = nullptr;
  for (const Entry& e : *entries) {
    if (e.type == EntryType::kFolder || !ascii::EqualsNoCase(e.name, name)) continue;
    if (e.name == name) {
      best = &e.name;
      break;
    }
    if (!best || e.name < *best) best = &e.name;
  }
  if (!best) return detail::NoSuchFile();
  // The path as given up to its last component, whatever separator it used.
  return std::string(path.substr(0, path.size() - name.size())) + *best;
}

}  // namespace kurno::folder
