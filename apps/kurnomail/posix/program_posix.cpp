#include <QApplication>

#include "mail/app/qt/frmprincipal.h"
#include "program.h"

namespace kurno::kurnomail {

// A terminal's streams are the caller's already.
void ConnectCallerOutput() {}

int RunWindow(int& argc, char** argv, const TStartupParams& params, const TDrives& drives) {
  QApplication app(argc, argv);
  TfrmPrincipal frmPrincipal(params, drives);
  frmPrincipal.show();
  return QApplication::exec();
}

}  // namespace kurno::kurnomail
