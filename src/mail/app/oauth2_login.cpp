/*
 * Implements the two OAuth 2.0 commands, which share one path through UserSignInConfig. It finds
 * the configuration file through the drives, reads its settings, builds the HTTPS options and
 * converts the OAuth 2.0 keys, refusing a disabled configuration or a grant other than the refresh
 * token. The login then runs the device flow, printing its prompts to `out`. The store command
 * instead takes one line from `in` and writes it to the same token file. Each failure goes through
 * Fail, which gives exit code 1.
 */
#include "mail/app/oauth2_login.h"

#include <optional>
#include <string>

#include "mail/app/oauth2_config.h"
#include "mail/app/settings.h"
#include "mail/net/netclient.h"
#include "mail/oauth2/device_flow.h"
#include "mail/oauth2/token_file.h"

namespace kurno::kurnomail {
namespace {

// Flushed at once, so the reason is out before the process returns its exit code.
int Fail(std::ostream& err, const std::string& text) {
  err << text << '\n';
  err.flush();
  return 1;
}

// The sign-in settings of the configuration file that the parameters name,
// checked for a user sign-in; nullopt after saying why on `err`.
std::optional<oauth2::TOAuth2Config> UserSignInConfig(const TStartupParams& params, const TDrives& drives,
                                              std::ostream& err) {
  const std::string config = ConfigFilePath(params);
  const auto local = drives.Resolve(config);
  if (!local) {
    Fail(err, "Cannot open file \"" + config + "\". The drive does not exist.");
    return std::nullopt;
  }
  auto settings = ReadSettings(*local);
  if (!settings) {
    Fail(err, settings.error().message);
    return std::nullopt;
  }

  oauth2::THttpsOptions https;
  if (!settings->CertCAFile.empty()) {
    // The CA file may carry a drive letter, so it is resolved like the configuration path itself.
    const auto ca = drives.Resolve(settings->CertCAFile);
    if (!ca) {
      Fail(err, "Cannot open file \"" + settings->CertCAFile + "\". The drive does not exist.");
      return std::nullopt;
    }
    https.caFile = *ca;
  }
  // The same bound as a send's: the component's default reply time-out.
  https.timeoutMs = net::TNetClient{}.Timeout;
  // `*local` is passed so that a relative OAuth2TokenFile lands beside the file actually read.
  auto oauth = OAuth2ConfigOf(*settings, *local, drives, https);
  if (!oauth) {
    Fail(err, oauth.error().message);
    return std::nullopt;
  }
  if (!oauth->enabled) {
    Fail(err, "OAuth2: " + config + " não tem Auth=oauth2 na seção [Email]");
    return std::nullopt;
  }
  if (oauth->provider.grant != oauth2::TGrant::RefreshToken) {
    Fail(err, "OAuth2: com OAuth2Grant=client_credentials não há entrada de usuário a fazer");
    return std::nullopt;
  }
  // Moved out of the Result; the caller owns the only copy.
  return std::move(*oauth);
}

}  // namespace

int RunOAuth2Login(const TStartupParams& params, const TDrives& drives, IClock& clock,
                   std::ostream& out, std::ostream& err) {
  auto oauth = UserSignInConfig(params, drives, err);
  if (!oauth) return 1;
  // Each text the flow hands over, such as the address and the code, is flushed at once, because
  // the flow keeps waiting for the user after it.
  auto done = oauth2::RunDeviceLogin(oauth->device, clock, [&](const std::string& text) {
    out << text << '\n';
    out.flush();
  });
  if (!done) return Fail(err, done.error().message);
  // Only the path is printed, never the token.
  out << "Token de atualização gravado em " << oauth->device.tokenFile << '\n';
  out.flush();
  return 0;
}

int RunOAuth2StoreToken(const TStartupParams& params, const TDrives& drives, std::istream& in,
                        std::ostream& out, std::ostream& err) {
  auto oauth = UserSignInConfig(params, drives, err);
  if (!oauth) return 1;
  std::string token;
  // Only the first line is read; an empty or failed read leaves `token` empty and ends at the
  // check below.
  std::getline(in, token);
  // A token pasted on a Windows console or saved by an editor ends in CR.
  if (!token.empty() && token.back() == '\r') token.pop_back();
  if (token.empty()) return Fail(err, "OAuth2: nenhum token na entrada padrão");
  const Status stored = oauth2::WriteTokenFile(oauth->device.tokenFile, token);
  if (!stored) return Fail(err, stored.error().message);
  out << "Token de atualização gravado em " << oauth->device.tokenFile << '\n';
  out.flush();
  return 0;
}

}  // namespace kurno::kurnomail
