#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Windows drive letters. The host hands over paths such as
// "X:\Sistemas\Cadastro\MAILPED". Drive X is the folder named by the
// environment variable KURNO_DRIVE_X when it is set (so that tests never
// touch a real drive); otherwise it is the system's own drive X on Windows,
// and a drive that does not exist on POSIX.
namespace kurno::kurnomail {

// Looks an environment variable up; nullopt when it is unset.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;
EnvLookup ProcessEnvironment();

class TDrives {
 public:
  explicit TDrives(EnvLookup env) : env_(std::move(env)) {}

  // The folder of drive `letter` (either case), or nullopt.
  std::optional<std::string> Folder(char letter) const;

  // True when "<letter>:\" names an existing folder.
  bool Exists(char letter) const;

  // The local path of a path the host wrote. "X:\a\b" becomes the drive's
  // folder + "/a/b" ("\a\b" on Windows); ".." never climbs above the drive's
  // folder, as it never climbs above a drive's root. Paths without a drive
  // letter stay as they are. nullopt when the drive is not mapped.
  std::optional<std::string> Resolve(std::string_view path) const;

 private:
  EnvLookup env_;
};

// True when `path` starts with a drive letter and a colon.
bool HasDriveLetter(std::string_view path);

}  // namespace kurno::kurnomail
