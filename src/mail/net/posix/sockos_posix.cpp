// BSD sockets behind the socket seam.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

#include "mail/net/sockerrors.h"
#include "mail/net/sockos.h"
#include "mail/net/sockos_native.h"

namespace kurno::net::os {
namespace {

// One row of the errno table; several errno values share a code, such as EPIPE and ECONNRESET both
// giving 10054.
struct ErrnoMap {
  int os;
  int wsa;
};

// errno values onto their Windows Sockets counterparts (WSABASEERR + the
// BSD number). EPIPE is what Linux reports for a send to a peer that has
// gone; Windows reports that case as a reset connection.
constexpr ErrnoMap kErrnoMap[] = {
    {EINTR, 10004},           {EBADF, 10009},        {EACCES, 10013},
    {EFAULT, 10014},          {EINVAL, 10022},       {EMFILE, 10024},
    {EWOULDBLOCK, 10035},     {EINPROGRESS, 10036},  {EALREADY, 10037},
    {ENOTSOCK, 10038},        {EDESTADDRREQ, 10039}, {EMSGSIZE, 10040},
    {EPROTOTYPE, 10041},      {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043},
    {ESOCKTNOSUPPORT, 10044}, {EOPNOTSUPP, 10045},   {EPFNOSUPPORT, 10046},
    {EAFNOSUPPORT, 10047},    {EADDRINUSE, 10048},   {EADDRNOTAVAIL, 10049},
    {ENETDOWN, 10050},        {ENETUNREACH, 10051},  {ENETRESET, 10052},
    {ECONNABORTED, 10053},    {ECONNRESET, 10054},   {EPIPE, 10054},
    {ENOBUFS, 10055},         {EISCONN, 10056},      {ENOTCONN, 10057},
    {ESHUTDOWN, 10058},       {ETOOMANYREFS, 10059}, {ETIMEDOUT, 10060},
    {ECONNREFUSED, 10061},    {ELOOP, 10062},        {ENAMETOOLONG, 10063},
    {EHOSTDOWN, 10064},       {EHOSTUNREACH, 10065}, {ENOTEMPTY, 10066},
    {EUSERS, 10068},          {EDQUOT, 10069},       {ESTALE, 10070},
    {EREMOTE, 10071},         {ENFILE, 10024},       {ENOMEM, 10055},
};

struct EaiMap {
  int eai;
  int wsa;
};

// Resolver statuses onto the Windows Sockets resolver codes.
constexpr EaiMap kEaiMap[] = {
    {EAI_NONAME, 11001},     {EAI_AGAIN, 11002},  {EAI_FAIL, 11003},     {EAI_NODATA, 11004},
    {EAI_ADDRFAMILY, 11004}, {EAI_FAMILY, 10047}, {EAI_SOCKTYPE, 10044}, {EAI_SERVICE, 10109},
    {EAI_BADFLAGS, 10022},   {EAI_MEMORY, 10055},
};

// Kept per thread, so one thread's failure never overwrites the code another thread is about to
// read. It is written only on failure, so a successful call leaves the previous code in place.
thread_local int tLastError = 0;

// Records the code and returns -1, so each wrapper can fail in one expression under the BSD
// convention.
int Fail(int wsa) {
  tLastError = wsa;
  return -1;
}
// Must run directly after the failing call, before anything else can change errno.
int FailErrno() {
  return Fail(MapOsError(errno));
}
// Passes any non-negative result through unchanged, such as a descriptor or 0.
int Checked(int r) {
  return r < 0 ? FailErrno() : r;
}

// Address holds the native sockaddr bytes in raw, so a cast is enough; len tells the call how many
// of them are valid.
const sockaddr* Sa(const Address& a) {
  return reinterpret_cast<const sockaddr*>(a.raw);
}

}  // namespace

// The first match in the table wins. For example, ECONNREFUSED maps to 10061, and an unlisted
// errno of 200 gives 10200.
int MapOsError(int osError) {
  if (osError == 0) return 0;
  for (const auto& m : kErrnoMap) {
    if (m.os == osError) return m.wsa;
  }
  // Unlisted errors keep a distinct code in the "other error" range.
  return 10000 + osError;
}

int MapResolverError(int status) {
  if (status == 0) return 0;
  // EAI_SYSTEM means the real cause is in errno, so it goes through the errno table instead.
  if (status == EAI_SYSTEM) return MapOsError(errno);
  for (const auto& m : kEaiMap) {
    if (m.eai == status) return m.wsa;
  }
  // Any status not in the table is reported as the unrecoverable resolver error 11003.
  return WSANO_RECOVERY;
}

int LastSocketError() {
  return tLastError;
}

// Opens a throwaway TCP socket, trying IPv4 and then IPv6, so a host with only one family still
// counts as usable.
bool InterfaceUsable() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) fd = ::socket(AF_INET6, SOCK_STREAM, 0);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

Handle Create(Family family, SockType type) {
  // SOCK_CLOEXEC keeps the descriptor out of child processes started with exec.
  int fd = ::socket(NativeFamily(family), NativeType(type) | SOCK_CLOEXEC, NativeProtocol(type));
  if (fd < 0) {
    FailErrno();
    return kInvalidHandle;
  }
  if (type == SockType::Stream) {
    // The protocols on top write a command or a data batch and then wait
    // for the answer: Nagle's algorithm would hold each small final write
    // until the peer's delayed acknowledgement (about 40 ms a time).
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  return fd;
}

int Close(Handle h) {
  return Checked(::close(static_cast<int>(h)));
}

int Bind(Handle h, const Address& a) {
  return Checked(::bind(static_cast<int>(h), Sa(a), a.len));
}

int Connect(Handle h, const Address& a) {
  return Checked(::connect(static_cast<int>(h), Sa(a), a.len));
}

// A failing getsockopt reports its own errno. Otherwise the pending SO_ERROR value, which reading
// also clears, is mapped, so 0 means the connect succeeded.
int PendingConnectError(Handle h) {
  int err = 0;
  socklen_t len = sizeof err;
  if (::getsockopt(static_cast<int>(h), SOL_SOCKET, SO_ERROR, &err, &len) < 0) {
    return MapOsError(errno);
  }
  return MapOsError(err);
}

int Send(Handle h, const void* data, int len, bool dontWait) {
  // MSG_NOSIGNAL: a peer that has gone is an error code, not a SIGPIPE.
  const int flags = MSG_NOSIGNAL | (dontWait ? MSG_DONTWAIT : 0);
  ssize_t n;
  // EINTR is retried, so a signal arriving during the call never surfaces as a failure. A partial
  // send returns its byte count for the caller to continue.
  do {
    n = ::send(static_cast<int>(h), data, static_cast<size_t>(len), flags);
  } while (n < 0 && errno == EINTR);
  return n < 0 ? FailErrno() : static_cast<int>(n);
}

// A result of 0 is the peer's orderly close and is passed through unchanged; EINTR is retried as
// in Send.
int Recv(Handle h, void* data, int len) {
  ssize_t n;
  do {
    n = ::recv(static_cast<int>(h), data, static_cast<size_t>(len), 0);
  } while (n < 0 && errno == EINTR);
  return n < 0 ? FailErrno() : static_cast<int>(n);
}

// Half-closes the connection: the peer sees end of stream while this side can still receive.
int ShutdownSend(Handle h) {
  return Checked(::shutdown(static_cast<int>(h), SHUT_WR));
}

int Wait(Handle h, bool forWrite, int timeoutMs, Handle waker) {
  // As select does with a closed handle: fail at once instead of waiting.
  if (h == kInvalidHandle) return Fail(10038);
  // The waker takes the second slot and is polled only when one is given, so n is 1 or 2.
  pollfd p[2] = {{static_cast<int>(h), static_cast<short>(forWrite ? POLLOUT : POLLIN), 0},
                 {static_cast<int>(waker), POLLIN, 0}};
  const nfds_t n = waker == kInvalidHandle ? 1 : 2;
  int r;
  do {
    // A negative timeout becomes poll's unlimited wait. After EINTR the wait restarts with the
    // full timeout.
    r = ::poll(p, n, timeoutMs < 0 ? -1 : timeoutMs);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return FailErrno();
  // The waker is checked first, so a cancel wins even when the socket is also ready.
  if (n == 2 && (p[1].revents & POLLIN)) return kWoken;
  // A closed or failed peer counts as ready: the next call reports it.
  return r > 0 ? 1 : 0;
}

// An eventfd: one descriptor, readable while signalled.
Handle CreateWaker() {
  // Non-blocking, so ClearWaker's read never stalls when nothing is signalled.
  int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) {
    FailErrno();
    return kInvalidHandle;
  }
  return fd;
}

void CloseWaker(Handle w) {
  if (w != kInvalidHandle) ::close(static_cast<int>(w));
}

void SignalWaker(Handle w) {
  if (w == kInvalidHandle) return;
  // Adds 1 to the eventfd counter, so repeated signals accumulate until cleared; the write's
  // result is discarded.
  uint64_t one = 1;
  (void)!::write(static_cast<int>(w), &one, sizeof one);
}

void ClearWaker(Handle w) {
  if (w == kInvalidHandle) return;
  // One read returns and resets the whole counter, so any number of signals is cleared at once.
  // With nothing pending, the non-blocking read just fails.
  uint64_t count = 0;
  (void)!::read(static_cast<int>(w), &count, sizeof count);
}

int SetNonBlocking(Handle h, bool on) {
  int fd = static_cast<int>(h);
  // Reads the current flags first, so only O_NONBLOCK changes and the other status flags survive.
  int flags = ::fcntl(fd, F_GETFL, 0);
  if (flags < 0) return FailErrno();
  flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  return Checked(::fcntl(fd, F_SETFL, flags));
}

int SetCoalescing(Handle h, bool on) {
  int v = on ? 1 : 0;
  // Clearing TCP_CORK sends the partial segment the kernel was holding back.
  return Checked(::setsockopt(static_cast<int>(h), IPPROTO_TCP, TCP_CORK, &v, sizeof v));
}

int BytesAvailable(Handle h) {
  int n = 0;
  // FIONREAD gives the bytes already queued in the receive buffer.
  if (::ioctl(static_cast<int>(h), FIONREAD, &n) < 0) return FailErrno();
  return n;
}

int LocalAddress(Handle h, Address& out) {
  // len starts at the buffer's capacity of 128 bytes, enough for either family, and comes back as
  // the size actually written.
  socklen_t len = sizeof out.raw;
  if (::getsockname(static_cast<int>(h), reinterpret_cast<sockaddr*>(out.raw), &len) < 0) {
    return FailErrno();
  }
  out.len = len;
  return 0;
}

int PeerAddress(Handle h, Address& out) {
  socklen_t len = sizeof out.raw;
  if (::getpeername(static_cast<int>(h), reinterpret_cast<sockaddr*>(out.raw), &len) < 0) {
    return FailErrno();
  }
  out.len = len;
  return 0;
}

int SetOption(Handle h, Family family, Option option, bool enabled, int value) {
  int fd = static_cast<int>(h);
  int v = value;
  int on = enabled ? 1 : 0;
  switch (option) {
    case Option::Linger: {
      // The value is in milliseconds and SO_LINGER takes whole seconds, so 2500 becomes 2 and
      // anything below 1000 becomes 0.
      linger l{on, value / 1000};
      return Checked(::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l));
    }
    case Option::RecvBuff:
      return Checked(::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &v, sizeof v));
    case Option::SendBuff:
      return Checked(::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &v, sizeof v));
    case Option::RecvTimeout:
    case Option::SendTimeout: {
      // Milliseconds are split into seconds and microseconds; for example, 2500 gives {2, 500000}.
      timeval tv{value / 1000, (value % 1000) * 1000};
      int name = option == Option::RecvTimeout ? SO_RCVTIMEO : SO_SNDTIMEO;
      return Checked(::setsockopt(fd, SOL_SOCKET, name, &tv, sizeof tv));
    }
    case Option::Reuse:
      return Checked(::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on));
    case Option::TTL:
      // IPv6 names the hop limit differently, so the family decides both the level and the option.
      if (family == Family::IP6) {
        return Checked(::setsockopt(fd, IPPROTO_IPV6, IPV6_UNICAST_HOPS, &v, sizeof v));
      }
      return Checked(::setsockopt(fd, IPPROTO_IP, IP_TTL, &v, sizeof v));
    case Option::Broadcast:
      return Checked(::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on));
    case Option::MulticastTTL:
      if (family == Family::IP6) {
        return Checked(::setsockopt(fd, IPPROTO_IPV6, IPV6_MULTICAST_HOPS, &v, sizeof v));
      }
      return Checked(::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &v, sizeof v));
    case Option::MulticastLoop:
      if (family == Family::IP6) {
        return Checked(::setsockopt(fd, IPPROTO_IPV6, IPV6_MULTICAST_LOOP, &on, sizeof on));
      }
      return Checked(::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &on, sizeof on));
  }
  // Reached only for a value outside the enumeration.
  return Fail(WSAEINVAL);
}

int Resolve(const std::string& host, const std::string& port, Family family, SockType type,
            HostKind kind, Address& out) {
  // Zeroed hints leave every unset field at its default.
  addrinfo hints{};
  hints.ai_family = NativeFamily(family);
  hints.ai_socktype = NativeType(type);
  hints.ai_protocol = NativeProtocol(type);
  // With AI_PASSIVE and no node the resolver gives the wildcard address; without it, a null node
  // gives loopback, which is how Loopback is served.
  if (kind == HostKind::Wildcard) hints.ai_flags = AI_PASSIVE;
  addrinfo* res = nullptr;
  const char* node = kind == HostKind::Name ? host.c_str() : nullptr;
  // An empty port becomes "0", leaving the port to the system.
  const char* service = port.empty() ? "0" : port.c_str();
  int st = ::getaddrinfo(node, service, &hints, &res);
  if (st != 0) return MapResolverError(st);
  if (!res) return WSAHOST_NOT_FOUND;
  // Only the first result is used, so the resolver's own order decides which address of a
  // multi-address name is taken.
  std::memcpy(out.raw, res->ai_addr, res->ai_addrlen);
  out.len = static_cast<uint32_t>(res->ai_addrlen);
  ::freeaddrinfo(res);
  return 0;
}

int ResolveAll(const std::string& host, Family family, std::vector<std::string>& out) {
  addrinfo hints{};
  hints.ai_family = NativeFamily(family);
  // Fixing SOCK_STREAM keeps the resolver from listing each address once per socket type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  int st = ::getaddrinfo(host.c_str(), nullptr, &hints, &res);
  if (st != 0) return MapResolverError(st);
  // Results are appended to out without clearing it first, one text per address.
  for (addrinfo* p = res; p; p = p->ai_next) {
    Address a;
    std::memcpy(a.raw, p->ai_addr, p->ai_addrlen);
    a.len = static_cast<uint32_t>(p->ai_addrlen);
    out.push_back(AddressIP(a));
  }
  ::freeaddrinfo(res);
  return 0;
}

int ResolvePort(const std::string& port) {
  if (port.empty()) return 0;
  bool numeric = true;
  for (char c : port) numeric = numeric && c >= '0' && c <= '9';
  // A text of digits only, up to five of them, is parsed as the port number; for example, "587"
  // gives 587. Longer digit strings give -1, and any other text is looked up as a TCP service
  // name.
  if (numeric) return port.size() <= 5 ? std::stoi(port) : -1;
  servent* se = ::getservbyname(port.c_str(), "tcp");
  // s_port is in network byte order, hence ntohs.
  return se ? ntohs(static_cast<uint16_t>(se->s_port)) : -1;
}

std::string HostName() {
  char buf[255] = {};
  // Reading at most 254 bytes into a zeroed 255-byte buffer keeps a terminating zero even when a
  // long name is cut short.
  if (::gethostname(buf, 254) != 0) return {};
  return buf;
}

void YieldThread() {
  ::sched_yield();
}

// Process-wide and deliberate: see sockos.h. OpenSSL's socket writes cannot
// pass MSG_NOSIGNAL, so without this a server that drops the connection
// while the client writes through TLS would kill the whole program.
void IgnoreBrokenPipe() {
  static std::once_flag once;
  // call_once makes the change exactly once, even when several threads start TLS together.
  std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

}  // namespace kurno::net::os
