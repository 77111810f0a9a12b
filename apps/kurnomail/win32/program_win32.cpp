#include "mail/app/win32/frmprincipal.h"
#include "platform/win32/wide.h"
#include "program.h"

namespace kurno::kurnomail {

int RunWindow(int&, char**, const TStartupParams& params, const TDrives& drives) {
  TfrmPrincipal frmPrincipal(params, drives);
  if (!frmPrincipal.Handle()) {
    // Without its window the program has nowhere else to say why.
    const std::wstring text = win32::Widen(win32::LastError().message);
    MessageBoxW(nullptr, text.c_str(), L"KurnoMail", MB_OK | MB_ICONERROR);
    return 1;
  }
  // As the starting program asked (its STARTUPINFO), normally shown.
  frmPrincipal.Show(SW_SHOWDEFAULT);
  return frmPrincipal.Run();
}

}  // namespace kurno::kurnomail
