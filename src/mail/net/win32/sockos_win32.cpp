// Windows Sockets behind the socket seam. The error numbers are native here:
// no mapping, the system's own codes go up as they are.
// Windows Sockets before windows.h.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
// clang-format on

#include <cstring>
#include <mutex>
#include <unordered_set>

#include "mail/net/sockos.h"
#include "mail/net/sockos_native.h"

namespace kurno::net::os {
namespace {

thread_local int tLastError = 0;

int Fail(int wsa) {
  tLastError = wsa;
  return -1;
}
int FailLast() {
  return Fail(WSAGetLastError());
}
int Checked(int r) {
  return r == SOCKET_ERROR ? FailLast() : r;
}

// WSAStartup once for the process; the library stays loaded until the end
// (the system releases it with the process). 0 or the start-up's code.
int Started() {
  static std::once_flag once;
  static int status = 0;
  std::call_once(once, [] {
    WSADATA data;
    status = WSAStartup(MAKEWORD(2, 2), &data);
    if (status == 0 && (LOBYTE(data.wVersion) != 2 || HIBYTE(data.wVersion) != 2)) {
      WSACleanup();
      status = WSAVERNOTSUPPORTED;
    }
  });
  return status;
}

SOCKET S(Handle h) {
  return static_cast<SOCKET>(h);
}

// Windows cannot tell a socket's blocking mode; the seam keeps the handles
// it switched to non-blocking, so that a send that must not wait can switch
// for the call and put the mode back.
std::mutex gModeLock;
std::unordered_set<Handle> gNonBlocking;

bool IsNonBlocking(Handle h) {
  std::lock_guard<std::mutex> hold(gModeLock);
  return gNonBlocking.count(h) != 0;
}

void RememberMode(Handle h, bool nonBlocking) {
  std::lock_guard<std::mutex> hold(gModeLock);
  if (nonBlocking)
    gNonBlocking.insert(h);
  else
    gNonBlocking.erase(h);
}

const sockaddr* Sa(const Address& a) {
  return reinterpret_cast<const sockaddr*>(a.raw);
}

// Sockets are kernel handles: a program this one starts must not inherit
// them (the connection would stay open as long as that program runs).
void NotInherited(SOCKET s) {
  SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
}

}  // namespace

int MapOsError(int osError) {
  return osError;
}

int MapResolverError(int status) {
  return status;
}

int LastSocketError() {
  return tLastError;
}

bool InterfaceUsable() {
  if (Started() != 0) return false;
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s == INVALID_SOCKET) s = ::socket(AF_INET6, SOCK_STREAM, 0);
  if (s == INVALID_SOCKET) return false;
  ::closesocket(s);
  return true;
}

Handle Create(Family family, SockType type) {
  if (const int st = Started(); st != 0) {
    Fail(st);
    return kInvalidHandle;
  }
  SOCKET s = ::socket(NativeFamily(family), NativeType(type), NativeProtocol(type));
  if (s == INVALID_SOCKET) {
    FailLast();
    return kInvalidHandle;
  }
  NotInherited(s);
  if (type == SockType::Stream) {
    // The protocols on top write a command or a data batch and then wait
    // for the answer: Nagle's algorithm would hold each small final write
    // until the peer's delayed acknowledgement (up to 200 ms here).
    BOOL one = TRUE;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
  }
  return static_cast<Handle>(s);
}

int Close(Handle h) {
  RememberMode(h, false);
  return Checked(::closesocket(S(h)));
}

int Bind(Handle h, const Address& a) {
  return Checked(::bind(S(h), Sa(a), static_cast<int>(a.len)));
}

int Connect(Handle h, const Address& a) {
  return Checked(::connect(S(h), Sa(a), static_cast<int>(a.len)));
}

int PendingConnectError(Handle h) {
  int err = 0;
  int len = sizeof err;
  if (::getsockopt(S(h), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len) != 0) {
    return WSAGetLastError();
  }
  return err;
}

int Send(Handle h, const void* data, int len, bool dontWait) {
  // No MSG_DONTWAIT on Windows: a send that must not wait switches a
  // blocking handle to non-blocking for the call. No SIGPIPE either.
  const bool switchMode = dontWait && !IsNonBlocking(h);
  u_long on = 1;
  if (switchMode && ::ioctlsocket(S(h), FIONBIO, &on) != 0) return FailLast();
  const int n = ::send(S(h), static_cast<const char*>(data), len, 0);
  const int err = n == SOCKET_ERROR ? WSAGetLastError() : 0;
  if (switchMode) {
    u_long off = 0;
    ::ioctlsocket(S(h), FIONBIO, &off);
  }
  return n == SOCKET_ERROR ? Fail(err) : n;
}

int Recv(Handle h, void* data, int len) {
  const int n = ::recv(S(h), static_cast<char*>(data), len, 0);
  return n == SOCKET_ERROR ? FailLast() : n;
}

int ShutdownSend(Handle h) {
  return Checked(::shutdown(S(h), SD_SEND));
}

// select rather than WSAPoll: WSAPoll does not report a failed non-blocking
// connect on the Windows versions before 10 2004 (the wait would run out
// instead of ending with the refusal); select reports it in the except set.
// Two handles at most, far below FD_SETSIZE.
int Wait(Handle h, bool forWrite, int timeoutMs, Handle waker) {
  if (h == kInvalidHandle) return Fail(WSAENOTSOCK);
  fd_set readSet;
  fd_set writeSet;
  fd_set exceptSet;
  FD_ZERO(&readSet);
  FD_ZERO(&writeSet);
  FD_ZERO(&exceptSet);
  if (forWrite) {
    FD_SET(S(h), &writeSet);
    FD_SET(S(h), &exceptSet);
  } else {
    FD_SET(S(h), &readSet);
  }
  if (waker != kInvalidHandle) FD_SET(S(waker), &readSet);
  timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  const int r = ::select(0, &readSet, &writeSet, &exceptSet, timeoutMs < 0 ? nullptr : &tv);
  if (r == SOCKET_ERROR) return FailLast();
  if (waker != kInvalidHandle && FD_ISSET(S(waker), &readSet)) return kWoken;
  // A failed connect counts as ready: the pending error reports it.
  return r > 0 ? 1 : 0;
}

// A datagram socket on the loopback interface connected to itself: a signal
// is one datagram, which stays queued (the socket readable) until
// ClearWaker reads it. select can wait on it beside the connection.
Handle CreateWaker() {
  if (const int st = Started(); st != 0) {
    Fail(st);
    return kInvalidHandle;
  }
  SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) {
    FailLast();
    return kInvalidHandle;
  }
  NotInherited(s);
  sockaddr_in self{};
  self.sin_family = AF_INET;
  self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int len = sizeof self;
  u_long on = 1;
  if (::bind(s, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&self), &len) != 0 ||
      ::connect(s, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0 ||
      ::ioctlsocket(s, FIONBIO, &on) != 0) {
    FailLast();
    ::closesocket(s);
    return kInvalidHandle;
  }
  return static_cast<Handle>(s);
}

void CloseWaker(Handle w) {
  if (w != kInvalidHandle) ::closesocket(S(w));
}

void SignalWaker(Handle w) {
  if (w == kInvalidHandle) return;
  const char one = 1;
  ::send(S(w), &one, 1, 0);
}

void ClearWaker(Handle w) {
  if (w == kInvalidHandle) return;
  char buf[16];
  while (::recv(S(w), buf, sizeof buf, 0) > 0) {
  }
}

int SetNonBlocking(Handle h, bool on) {
  u_long v = on ? 1 : 0;
  if (::ioctlsocket(S(h), FIONBIO, &v) != 0) return FailLast();
  RememberMode(h, on);
  return 0;
}

// Windows has no TCP_CORK. Turning Nagle's algorithm back on instead would
// hold the last small write of a burst for the peer's delayed
// acknowledgement, which costs more than the segments it saves: sends go
// out as they come.
int SetCoalescing(Handle, bool) {
  return 0;
}

int BytesAvailable(Handle h) {
  u_long n = 0;
  if (::ioctlsocket(S(h), FIONREAD, &n) != 0) return FailLast();
  return n > 0x7fffffff ? 0x7fffffff : static_cast<int>(n);
}

int LocalAddress(Handle h, Address& out) {
  int len = sizeof out.raw;
  if (::getsockname(S(h), reinterpret_cast<sockaddr*>(out.raw), &len) != 0) return FailLast();
  out.len = static_cast<uint32_t>(len);
  return 0;
}

int PeerAddress(Handle h, Address& out) {
  int len = sizeof out.raw;
  if (::getpeername(S(h), reinterpret_cast<sockaddr*>(out.raw), &len) != 0) return FailLast();
  out.len = static_cast<uint32_t>(len);
  return 0;
}

int SetOption(Handle h, Family family, Option option, bool enabled, int value) {
  const SOCKET s = S(h);
  auto set = [s](int level, int name, const auto& v) {
    return Checked(::setsockopt(s, level, name, reinterpret_cast<const char*>(&v), sizeof v));
  };
  const int v = value;
  const BOOL on = enabled ? TRUE : FALSE;
  const DWORD onWord = enabled ? 1 : 0;
  switch (option) {
    case Option::Linger: {
      linger l{static_cast<u_short>(enabled ? 1 : 0), static_cast<u_short>(value / 1000)};
      return set(SOL_SOCKET, SO_LINGER, l);
    }
    case Option::RecvBuff:
      return set(SOL_SOCKET, SO_RCVBUF, v);
    case Option::SendBuff:
      return set(SOL_SOCKET, SO_SNDBUF, v);
    case Option::RecvTimeout:
      return set(SOL_SOCKET, SO_RCVTIMEO, static_cast<DWORD>(value));
    case Option::SendTimeout:
      return set(SOL_SOCKET, SO_SNDTIMEO, static_cast<DWORD>(value));
    case Option::Reuse:
      return set(SOL_SOCKET, SO_REUSEADDR, on);
    case Option::TTL:
      if (family == Family::IP6) return set(IPPROTO_IPV6, IPV6_UNICAST_HOPS, v);
      return set(IPPROTO_IP, IP_TTL, v);
    case Option::Broadcast:
      return set(SOL_SOCKET, SO_BROADCAST, on);
    case Option::MulticastTTL:
      if (family == Family::IP6) return set(IPPROTO_IPV6, IPV6_MULTICAST_HOPS, v);
      return set(IPPROTO_IP, IP_MULTICAST_TTL, v);
    case Option::MulticastLoop:
      if (family == Family::IP6) return set(IPPROTO_IPV6, IPV6_MULTICAST_LOOP, onWord);
      return set(IPPROTO_IP, IP_MULTICAST_LOOP, onWord);
  }
  return Fail(WSAEINVAL);
}

int Resolve(const std::string& host, const std::string& port, Family family, SockType type,
            HostKind kind, Address& out) {
  if (const int st = Started(); st != 0) return st;
  addrinfo hints{};
  hints.ai_family = NativeFamily(family);
  hints.ai_socktype = NativeType(type);
  hints.ai_protocol = NativeProtocol(type);
  if (kind == HostKind::Wildcard) hints.ai_flags = AI_PASSIVE;
  addrinfo* res = nullptr;
  const char* node = kind == HostKind::Name ? host.c_str() : nullptr;
  const char* service = port.empty() ? "0" : port.c_str();
  const int st = ::getaddrinfo(node, service, &hints, &res);
  if (st != 0) return st;
  if (!res) return WSAHOST_NOT_FOUND;
  if (res->ai_addrlen > sizeof out.raw) {
    ::freeaddrinfo(res);
    return WSAEFAULT;
  }
  std::memcpy(out.raw, res->ai_addr, res->ai_addrlen);
  out.len = static_cast<uint32_t>(res->ai_addrlen);
  ::freeaddrinfo(res);
  return 0;
}

int ResolveAll(const std::string& host, Family family, std::vector<std::string>& out) {
  if (const int st = Started(); st != 0) return st;
  addrinfo hints{};
  hints.ai_family = NativeFamily(family);
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  const int st = ::getaddrinfo(host.c_str(), nullptr, &hints, &res);
  if (st != 0) return st;
  for (addrinfo* p = res; p; p = p->ai_next) {
    if (p->ai_addrlen > sizeof(Address::raw)) continue;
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
  if (numeric) return port.size() <= 5 ? std::stoi(port) : -1;
  if (Started() != 0) return -1;
  servent* se = ::getservbyname(port.c_str(), "tcp");
  return se ? ntohs(static_cast<u_short>(se->s_port)) : -1;
}

std::string HostName() {
  if (Started() != 0) return {};
  char buf[256] = {};
  if (::gethostname(buf, 255) != 0) return {};
  return buf;
}

void YieldThread() {
  ::SwitchToThread();
}

// Windows has no SIGPIPE: a send to a peer that has gone fails with 10054.
void IgnoreBrokenPipe() {}

}  // namespace kurno::net::os
