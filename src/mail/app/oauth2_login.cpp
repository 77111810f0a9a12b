#include "mail/app/oauth2_login.h"

#include "mail/app/oauth2_config.h"
#include "mail/app/settings.h"
#include "mail/net/netclient.h"
#include "mail/oauth2/device_flow.h"

namespace kurno::kurnomail {
namespace {

int Fail(std::ostream& err, const std::string& text) {
  err << text << '\n';
  err.flush();
  return 1;
}

}  // namespace

int RunOAuth2Login(const TStartupParams& params, const TDrives& drives, IClock& clock,
                   std::ostream& out, std::ostream& err) {
  const std::string config = ConfigFilePath(params);
  const auto local = drives.Resolve(config);
  if (!local) return Fail(err, "Cannot open file \"" + config + "\". The drive does not exist.");
  auto settings = ReadSettings(*local);
  if (!settings) return Fail(err, settings.error().message);

  oauth2::THttpsOptions https;
  if (!settings->CertCAFile.empty()) {
    const auto ca = drives.Resolve(settings->CertCAFile);
    if (!ca) {
      return Fail(err,
                  "Cannot open file \"" + settings->CertCAFile + "\". The drive does not exist.");
    }
    https.caFile = *ca;
  }
  // The same bound as a send's: the component's default reply time-out.
  https.timeoutMs = net::TNetClient{}.Timeout;
  auto oauth = OAuth2ConfigOf(*settings, *local, drives, https);
  if (!oauth) return Fail(err, oauth.error().message);
  if (!oauth->enabled) {
    return Fail(err, "OAuth2: " + config + " não tem Auth=oauth2 na seção [Email]");
  }
  if (oauth->provider.grant != oauth2::TGrant::RefreshToken) {
    return Fail(err,
                "OAuth2: com OAuth2Grant=client_credentials não há entrada de usuário a fazer");
  }
  auto done = oauth2::RunDeviceLogin(oauth->device, clock, [&](const std::string& text) {
    out << text << '\n';
    out.flush();
  });
  if (!done) return Fail(err, done.error().message);
  out << "Token de atualização gravado em " << oauth->device.tokenFile << '\n';
  out.flush();
  return 0;
}

}  // namespace kurno::kurnomail
