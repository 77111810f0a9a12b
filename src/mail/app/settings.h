#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "platform/result.h"

// The settings KurnoMail reads from its configuration file, section "Email".
namespace kurno::kurnomail {

struct TSettings {
  std::string From;
  std::string FromName;
  std::string Host;
  std::string Port;
  std::string User;
  std::string Pass;
  std::string BodyFile;
  std::string Attach;
  std::string Subject;
  bool TLS = false;
  bool SSL = false;
  int32_t DefaultCharset = 0;
  int32_t IdeCharset = 0;
  bool VerifyCert = true;
  std::string CertCAFile;
  // The OAuth 2.0 keys ("Auth", "OAuth2Grant", ...) as they stand, by key
  // name; the sending side turns them into the token provider's settings
  // and refuses what cannot take effect. A missing key is absent.
  std::map<std::string, std::string> OAuth2;
};

inline constexpr const char* kSettingsSection = "Email";
// Placeholders that can never reach a real mailbox or server.
inline constexpr const char* kPlaceholderAddress = "envio@example.com";
inline constexpr const char* kPlaceholderHost = "smtp.example.com";

// The values a missing file or key gives.
TSettings DefaultSettings();

// Reads the keys from the file at `localPath` (a missing file or key gives
// the default; a file that is there but cannot be read is an error). Texts are cut at 2047
// characters; integers are decimal or hexadecimal after "0x" or "$", anything else giving the
// default; a Boolean is an integer, any value but 0 meaning on.
Result<TSettings> ReadSettings(const std::string& localPath);

}  // namespace kurno::kurnomail
