#pragma once
#include "mail/app/drives.h"
#include "mail/app/startup.h"

// What KurnoMail's main() leaves to each platform: where the console modes
// write, and the window.
namespace kurno::kurnomail {

// Makes the standard output and error reach whoever started the program,
// before a mode that writes to them (--help, --send, --oauth2-login). A
// program without a console of its own writes to the streams its caller
// redirected, else to its caller's console.
void ConnectCallerOutput();

// Shows the window and runs until it is closed; the exit code.
int RunWindow(int& argc, char** argv, const TStartupParams& params, const TDrives& drives);

}  // namespace kurno::kurnomail
