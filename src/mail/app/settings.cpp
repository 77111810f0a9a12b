#include "mail/app/settings.h"

#include <optional>

#include "mail/app/profile_integer.h"
#include "mail/oauth2/settings.h"
#include "platform/codepage.h"
#include "platform/ini.h"

namespace kurno::kurnomail {
namespace {

// The profile reader's buffer holds 2047 characters and the terminator.
constexpr size_t kMaxTextChars = 2047;

std::string CutToChars(std::string text, size_t maxChars) {
  size_t pos = 0;
  size_t count = 0;
  while (pos < text.size() && count < maxChars) {
    codepage::NextCodePoint(text, pos);
    ++count;
  }
  text.resize(pos);
  return text;
}

// Reads keys one by one and keeps the first error: a file that is there but
// cannot be read must not pass for an empty one.
struct Reader {
  const std::string& path;
  std::optional<Error> error;

  std::string Raw(const char* key, std::string_view def) {
    auto value = ini::ReadString(path, kSettingsSection, key, def);
    if (!value) {
      if (!error) error = value.error();
      return std::string(def);
    }
    return std::move(value).value();
  }
  std::string Text(const char* key, const std::string& def) {
    return CutToChars(Raw(key, def), kMaxTextChars);
  }
  int32_t Integer(const char* key, int32_t def) {
    return ParseProfileInteger(Raw(key, "")).value_or(def);
  }
  bool Boolean(const char* key, bool def) { return Integer(key, def ? 1 : 0) != 0; }
};

}  // namespace

TSettings DefaultSettings() {
  TSettings s;
  s.From = kPlaceholderAddress;
  s.FromName = "Empresa";
  s.Host = kPlaceholderHost;
  s.Port = "587";
  s.User = kPlaceholderAddress;
  s.DefaultCharset = 27;  // UTF_8
  s.IdeCharset = 15;      // CP1252
  return s;
}

Result<TSettings> ReadSettings(const std::string& localPath) {
  const TSettings d = DefaultSettings();
  Reader r{localPath, std::nullopt};
  TSettings s;
  // In the order of the file's documentation, so that a trace of the reads
  // follows it.
  s.From = r.Text("From", d.From);
  s.FromName = r.Text("FromName", d.FromName);
  s.Host = r.Text("Host", d.Host);
  s.Port = r.Text("Port", d.Port);
  s.User = r.Text("User", d.User);
  s.Pass = r.Text("Pass", d.Pass);
  s.BodyFile = r.Text("BodyFile", d.BodyFile);
  s.Attach = r.Text("Attach", d.Attach);
  s.Subject = r.Text("Subject", d.Subject);
  s.TLS = r.Boolean("TLS", d.TLS);
  s.SSL = r.Boolean("SSL", d.SSL);
  s.DefaultCharset = r.Integer("DefaultCharset", d.DefaultCharset);
  s.IdeCharset = r.Integer("IdeCharset", d.IdeCharset);
  s.VerifyCert = r.Boolean("VerifyCert", d.VerifyCert);
  s.CertCAFile = r.Text("CertCAFile", d.CertCAFile);
  for (const char* key : oauth2::kKeys) {
    std::string value = r.Text(key, "");
    if (!value.empty()) s.OAuth2[key] = std::move(value);
  }
  if (r.error) return *r.error;
  return s;
}

}  // namespace kurno::kurnomail
