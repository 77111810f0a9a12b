#include <QApplication>
#include <iostream>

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
  // Unattended: no window and no display; the controller runs alone.
  if (line.send) return RunUnattended(line.params, drives, std::cout, std::cerr);

  QApplication app(argc, argv);
  TfrmPrincipal frmPrincipal(line.params, drives);
  frmPrincipal.show();
  return QApplication::exec();
}
