#include <iostream>

#include "mail/app/oauth2_login.h"
#include "mail/app/unattended.h"
#include "platform/entry.h"
#include "program.h"

int main(int argc, char** argv) {
  using namespace kurno::kurnomail;
  const std::vector<std::string> args = kurno::StartProgram(argc, argv);
  const TCommandLine line =
      ParseCommandLine(std::vector<std::string>(args.begin() + 1, args.end()));
  const bool console = line.help || line.send || line.oauth2Login || line.oauth2StoreToken;
  if (console) ConnectCallerOutput();
  if (line.help) {
    std::cout << UsageText();
    return 0;
  }
  const TDrives drives(ProcessEnvironment());
  if (int(line.oauth2Login) + int(line.oauth2StoreToken) + int(line.send) > 1) {
    std::cerr << "Use só um de --oauth2-login, --oauth2-store-token e --send.\n";
    return 1;
  }
  if (line.oauth2StoreToken) {
    return RunOAuth2StoreToken(line.params, drives, std::cin, std::cout, std::cerr);
  }
  // The first sign-in runs in the console: the user reads the address and
  // the code there.
  if (line.oauth2Login) {
    return RunOAuth2Login(line.params, drives, kurno::RealClock(), std::cout, std::cerr);
  }
  // Unattended: no window and no display; the controller runs alone.
  if (line.send) return RunUnattended(line.params, drives, std::cout, std::cerr);

  return RunWindow(argc, argv, line.params, drives);
}
