// Windows by title through X11. libX11 is opened with dlopen the first time
// a request is posted, so that a run that closes no window never loads it.
#include <dlfcn.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/windows.h"

// After the project's headers: Xlib defines "Status" and "Success" as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace kurno::windows {
namespace {

struct Xlib {
  decltype(&XOpenDisplay) openDisplay;
  decltype(&XCloseDisplay) closeDisplay;
  decltype(&XDefaultRootWindow) defaultRootWindow;
  decltype(&XInternAtom) internAtom;
  decltype(&XGetWindowProperty) getWindowProperty;
  decltype(&XFree) free;
  decltype(&XQueryTree) queryTree;
  decltype(&XSendEvent) sendEvent;
  decltype(&XSync) sync;
  decltype(&XSetErrorHandler) setErrorHandler;
};

template <typename F>
bool Bind(void* lib, const char* name, F& f) {
  f = reinterpret_cast<F>(::dlsym(lib, name));
  return f != nullptr;
}

// Loaded once; null when the library is not installed.
const Xlib* LoadXlib() {
  static const std::optional<Xlib> lib = []() -> std::optional<Xlib> {
    void* h = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!h) return std::nullopt;
    Xlib x{};
    if (Bind(h, "XOpenDisplay", x.openDisplay) && Bind(h, "XCloseDisplay", x.closeDisplay) &&
        Bind(h, "XDefaultRootWindow", x.defaultRootWindow) &&
        Bind(h, "XInternAtom", x.internAtom) &&
        Bind(h, "XGetWindowProperty", x.getWindowProperty) && Bind(h, "XFree", x.free) &&
        Bind(h, "XQueryTree", x.queryTree) && Bind(h, "XSendEvent", x.sendEvent) &&
        Bind(h, "XSync", x.sync) && Bind(h, "XSetErrorHandler", x.setErrorHandler)) {
      return x;
    }
    ::dlclose(h);
    return std::nullopt;
  }();
  return lib ? &*lib : nullptr;
}

// Windows come and go while they are looked at: an error about one that has
// just gone is no reason to end the program, as Xlib's default handler would.
int IgnoreErrors(Display*, XErrorEvent*) {
  return 0;
}

class Session {
 public:
  Session(const Xlib& x, Display* d) : x_(x), d_(d), old_(x.setErrorHandler(IgnoreErrors)) {
    root_ = x.defaultRootWindow(d);
  }
  ~Session() {
    x_.sync(d_, False);
    x_.setErrorHandler(old_);
    x_.closeDisplay(d_);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Atom A(const char* name) { return x_.internAtom(d_, name, False); }

  // A property's raw bytes and type; nothing when it is absent.
  struct Prop {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    std::string bytes;
  };
  std::optional<Prop> Get(Window w, Atom name, long maxLongs = 4096) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    if (x_.getWindowProperty(d_, w, name, 0, maxLongs, False, AnyPropertyType, &type, &format,
                             &items, &after, &data) != Success ||
        type == None) {
      if (data) x_.free(data);
      return std::nullopt;
    }
    Prop p{type, format, items, {}};
    // Format-32 items are longs in memory, whatever their width on the wire.
    const size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
    if (data) {
      p.bytes.assign(reinterpret_cast<char*>(data), items * unit);
      x_.free(data);
    }
    return p;
  }

  std::vector<Window> TopLevel() {
    std::vector<Window> list;
    if (auto p = Get(root_, A("_NET_CLIENT_LIST")); p && p->type == XA_WINDOW && p->format == 32) {
      const auto* w = reinterpret_cast<const unsigned long*>(p->bytes.data());
      list.assign(w, w + p->items);
      if (!list.empty()) return list;
    }
    // No window manager that keeps the list: the tree under the root, top
    // of the stack first, and one level down for frames a manager adds.
    for (Window w : Children(root_)) {
      list.push_back(w);
      for (Window c : Children(w)) list.push_back(c);
    }
    return list;
  }

  std::optional<std::string> Title(Window w) {
    if (auto p = Get(w, A("_NET_WM_NAME")); p && p->format == 8) {
      return p->bytes;
    }
    auto p = Get(w, XA_WM_NAME);
    if (!p || p->format != 8) return std::nullopt;
    if (p->type == A("UTF8_STRING")) return p->bytes;
    // STRING is ISO 8859-1.
    std::string utf8;
    for (unsigned char c : p->bytes) codepage::AppendUtf8(utf8, c);
    return utf8;
  }

  void SendClose(Window w) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = A("WM_PROTOCOLS");
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(A("WM_DELETE_WINDOW"));
    ev.xclient.data.l[1] = CurrentTime;
    x_.sendEvent(d_, w, False, NoEventMask, &ev);
  }

  // The window's process, when it runs on this machine as this user.
  std::optional<pid_t> LocalProcess(Window w) {
    auto pid = Get(w, A("_NET_WM_PID"));
    if (!pid || pid->format != 32 || pid->items != 1) return std::nullopt;
    const long n = *reinterpret_cast<const long*>(pid->bytes.data());
    if (n <= 1) return std::nullopt;
    // A process number from another machine names some other process here.
    if (auto host = Get(w, XA_WM_CLIENT_MACHINE); host && host->format == 8) {
      char name[256] = {};
      if (::gethostname(name, sizeof name - 1) != 0 || host->bytes != name) return std::nullopt;
    }
    struct stat st;
    const std::string proc = "/proc/" + std::to_string(n);
    if (::stat(proc.c_str(), &st) != 0 || st.st_uid != ::getuid()) return std::nullopt;
    return static_cast<pid_t>(n);
  }

 private:
  std::vector<Window> Children(Window w) {
    Window rootRet, parent;
    Window* kids = nullptr;
    unsigned n = 0;
    std::vector<Window> list;
    if (x_.queryTree(d_, w, &rootRet, &parent, &kids, &n) && kids) {
      for (unsigned i = n; i > 0; --i) list.push_back(kids[i - 1]);
      x_.free(kids);
    }
    return list;
  }

  const Xlib& x_;
  Display* d_;
  XErrorHandler old_;
  Window root_;
};

}  // namespace

Result<bool> PostToWindow(std::string_view title, Request request) {
  // An empty title would name whichever untitled window comes first, most
  // often some program's hidden helper window: it names none.
  if (title.empty()) return false;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  const Xlib* x = LoadXlib();
  if (!x) return false;
  Display* d = x->openDisplay(display);
  if (!d) return false;
  Session s(*x, d);
  for (Window w : s.TopLevel()) {
    auto t = s.Title(w);
    if (!t || !TitlesMatch(*t, title)) continue;
    if (request == Request::kClose) {
      s.SendClose(w);
    } else if (auto pid = s.LocalProcess(w)) {
      ::kill(*pid, SIGTERM);
    }
    return true;
  }
  return false;
}

}  // namespace kurno::windows
