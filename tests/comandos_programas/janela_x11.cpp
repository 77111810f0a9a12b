/*
 * Draws a 50x50 window on the given display, sets its title properties, pid and close protocol,
 * and reports readiness through the pipe. It then blocks on X events until a close request
 * arrives. Each client message is appended to the log, so a test can count exactly what the window
 * received.
 */
#include "janela_x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>

namespace kurno::testing {

void DesenhaJanela(const std::string& display, const std::string& netName,
                   const std::string& wmName, const std::string& log, int pronto) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return;
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 50, 50, 0, 0, 0);
  // With only wmName given this is skipped, so the window carries WM_NAME alone and the WM_NAME
  // fallback can be tested.
  if (!netName.empty() || wmName.empty()) {
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False),
                    XInternAtom(d, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(netName.data()),
                    static_cast<int>(netName.size()));
  }
  if (!wmName.empty()) {
    XChangeProperty(d, w, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(wmName.data()),
                    static_cast<int>(wmName.size()));
  }
  // Xlib takes format-32 property data as an array of long, so the pid goes into a long rather
  // than a pid_t.
  long pid = ::getpid();
  XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
  Atom apagar = XInternAtom(d, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(d, w, &apagar, 1);
  XMapWindow(d, w);
  // XSync waits until the server has processed the map and property requests, so a test that
  // starts once "pronta" arrives already finds the titled window.
  XSync(d, False);
  if (::write(pronto, "pronta\n", 7) != 7) return;
  for (;;) {
    XEvent ev;
    XNextEvent(d, &ev);
    if (ev.type != ClientMessage) continue;
    // For WM_PROTOCOLS messages the first data word holds the protocol atom; any other client
    // message is logged as "outra" and the loop goes on.
    const bool fecha = static_cast<Atom>(ev.xclient.data.l[0]) == apagar;
    // The log is opened and closed for each message, so the line is on disk before _exit, which
    // skips stdio flushing.
    if (FILE* f = std::fopen(log.c_str(), "a")) {
      std::fputs(fecha ? "fechar\n" : "outra\n", f);
      std::fclose(f);
    }
    if (fecha) ::_exit(0);
  }
}

}  // namespace kurno::testing
