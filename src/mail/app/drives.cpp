/*
 * Maps host paths that begin with a drive letter onto local folders. TDrives::Folder finds a
 * drive's folder through the injected environment lookup and falls back to the system's drive
 * root. Exists and Resolve both build on Folder. Resolve rebuilds the rest of the path one
 * component at a time under that folder, using the platform's separator.
 */
#include "mail/app/drives.h"

#include <vector>

#include "mail/app/system.h"
#include "platform/ascii.h"
#include "platform/fs.h"

namespace kurno::kurnomail {

EnvLookup ProcessEnvironment() {
  return [](const std::string& name) { return sys::EnvironmentVariable(name); };
}

bool HasDriveLetter(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return false;
  const char u = ascii::ToUpper(path[0]);
  return u >= 'A' && u <= 'Z';
}

std::optional<std::string> TDrives::Folder(char letter) const {
  const char u = ascii::ToUpper(letter);
  if (u < 'A' || u > 'Z') return std::nullopt;
  auto folder = env_(std::string("KURNO_DRIVE_") + u);
  // An unset variable and an empty one both fall back to the system's root, and that result is
  // returned as it is.
  if (!folder || folder->empty()) return sys::DriveRoot(u);
  // A root ("/", "C:\") keeps its separator.
  while (folder->size() > 1 && (folder->back() == '/' || folder->back() == '\\') &&
         (*folder)[folder->size() - 2] != ':') {
    // For example "/data/x//" shrinks to "/data/x", while "C:\" stops because the character before
    // its separator is ':'.
    folder->pop_back();
  }
  return folder;
}

bool TDrives::Exists(char letter) const {
  const auto folder = Folder(letter);
  return folder && fs::DirectoryExists(*folder);
}

std::optional<std::string> TDrives::Resolve(std::string_view path) const {
  if (!HasDriveLetter(path)) return std::string(path);
  auto folder = Folder(path[0]);
  if (!folder) return std::nullopt;
  // Components of the rest, "\" and "/" alike; "." dropped, ".." stops at
  // the root.
  std::vector<std::string_view> parts;
  std::string_view rest = path.substr(2);
  size_t start = 0;
  // The loop runs one step past the end, so the last component, which has no separator after it,
  // is still cut.
  for (size_t i = 0; i <= rest.size(); ++i) {
    if (i < rest.size() && rest[i] != '\\' && rest[i] != '/') continue;
    const std::string_view part = rest.substr(start, i - start);
    start = i + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A ".." with nothing left to drop is ignored, so "X:\..\..\a" resolves to the drive's
      // folder plus "a".
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  const char sep = sys::PathSeparator();
  auto endsWithSeparator = [](const std::string& p) {
    return !p.empty() && (p.back() == '/' || p.back() == '\\');
  };
  std::string out = *folder;
  for (const auto part : parts) {
    // The separator is added only when the text does not already end with one, so a root such as
    // "/" does not get a second one.
    if (!endsWithSeparator(out)) out.push_back(sep);
    out.append(part);
  }
  // A path that ends with a separator still names a folder.
  if (!rest.empty() && (rest.back() == '\\' || rest.back() == '/') && !endsWithSeparator(out)) {
    out.push_back(sep);
  }
  return out;
}

}  // namespace kurno::kurnomail
