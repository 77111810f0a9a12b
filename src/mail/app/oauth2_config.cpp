/*
 * Turns the OAuth 2.0 keys of the read settings into the OAuth 2.0 configuration and resolves its
 * token file to a local path. Both the provider and the device sign-in settings then carry that
 * same path.
 */
#include "mail/app/oauth2_config.h"

#include <filesystem>

#include "mail/app/system.h"

namespace kurno::kurnomail {

Result<std::string> ResolveTokenFile(const std::string& value, const std::string& configLocalPath,
                                     const TDrives& drives) {
  // An empty value stays empty; this check also keeps path.front() below from reading an empty
  // string.
  if (value.empty()) return value;
  if (HasDriveLetter(value)) {
    auto local = drives.Resolve(value);
    if (!local) {
      return MakeError(ErrorKind::kNotFound, std::string("OAuth2: ") + oauth2::kKeyTokenFile +
                                                 " \"" + value + "\": a unidade não existe");
    }
    return *local;
  }
  // Example on POSIX: "tokens\a.txt" beside "/etc/k/KurnoMail.ini" becomes "tokens/a.txt", then
  // "/etc/k/tokens/a.txt".
  std::string path = value;
  // The host writes Windows separators; the path takes the system's.
  const char sep = sys::PathSeparator();
  for (char& c : path) {
    if (c == '\\' || c == '/') c = sep;
  }
  // Absolute (on Windows also a share, \\server\share\...).
  if (path.front() == sep) return path;
  // UTF-8 both ways: a narrow path would go through the ANSI code page on
  // Windows.
  const std::u8string config(configLocalPath.begin(), configLocalPath.end());
  const std::u8string name(path.begin(), path.end());
  const std::u8string beside =
      (std::filesystem::path(config).parent_path() / std::filesystem::path(name)).u8string();
  return std::string(beside.begin(), beside.end());
}

Result<oauth2::TOAuth2Config> OAuth2ConfigOf(const TSettings& s, const std::string& configLocalPath,
                                             const TDrives& drives,
                                             const oauth2::THttpsOptions& https) {
  // A key the file did not set reads as an empty string.
  auto value = [&](std::string_view key) {
    auto it = s.OAuth2.find(std::string(key));
    return it == s.OAuth2.end() ? std::string() : it->second;
  };
  auto config = oauth2::ReadOAuth2Config(value, https);
  // An error or a disabled configuration is returned as it stands, with its token file unresolved.
  if (!config || !config->enabled) return config;
  auto tokenFile = ResolveTokenFile(config->provider.tokenFile, configLocalPath, drives);
  if (!tokenFile) return tokenFile.error();
  config->provider.tokenFile = *tokenFile;
  config->device.tokenFile = *tokenFile;
  return config;
}

}  // namespace kurno::kurnomail
