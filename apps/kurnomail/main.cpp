#include <QApplication>
#include <iostream>

#include "mail/app/oauth2_login.h"
#include "mail/app/qt/frmprincipal.h"
#include "mail/app/unattended.h"

int main(int argc, char** argv) {
  using namespace kurno::kurnomail;
  const TCommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (line.help) {
    std::cout << UsageText();
    return 0;
  }
  const TDrives drives(ProcessEnvironment());
  if (line.oauth2Login && line.send) {
    std::cerr << "Use --oauth2-login ou --send, não os dois.\n";
    return 1;
  }
  // The first sign-in runs in the console: the user reads the address and
  // the code there.
  if (line.oauth2Login) {
    return RunOAuth2Login(line.params, drives, kurno::RealClock(), std::cout, std::cerr);
  }
  // Unattended: no window and no display; the controller runs alone.
  if (line.send) return RunUnattended(line.params, drives, std::cout, std::cerr);

  QApplication app(argc, argv);
  TfrmPrincipal frmPrincipal(line.params, drives);
  frmPrincipal.show();
  return QApplication::exec();
}
