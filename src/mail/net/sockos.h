#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The seam between the socket classes and the operating system's sockets.
// Everything here is a thin call: results follow the BSD convention (-1 on
// failure) and LastSocketError() gives the failure as a Windows Sockets
// code, so the classes above keep one error numbering on every platform.
// posix/sockos_posix.cpp implements it with BSD sockets.
namespace kurno::net::os {

using Handle = std::intptr_t;
inline constexpr Handle kInvalidHandle = -1;

enum class Family { Unspec, IP4, IP6 };
enum class SockType { None, Stream, Datagram };

// A socket address of either family, kept opaque for the callers.
struct Address {
  unsigned char raw[128] = {};
  uint32_t len = 0;
};
Family AddressFamily(const Address& a);
std::string AddressIP(const Address& a);
int AddressPort(const Address& a);

// The Windows Sockets code of the last failed call of this thread.
int LastSocketError();
// Maps one native error number (errno) onto the Windows Sockets numbering.
int MapOsError(int osError);
// Maps one resolver status (getaddrinfo's EAI_*) onto the numbering.
int MapResolverError(int status);

// False when the platform's socket interface cannot be used at all.
bool InterfaceUsable();

Handle Create(Family family, SockType type);
int Close(Handle h);
int Bind(Handle h, const Address& a);
int Connect(Handle h, const Address& a);
// The outcome of a connect started in non-blocking mode (0 or a code).
int PendingConnectError(Handle h);
// dontWait: a send that would block fails with 10035 instead of waiting,
// whatever the handle's blocking mode (the caller then waits with Wait).
int Send(Handle h, const void* data, int len, bool dontWait = false);
int Recv(Handle h, void* data, int len);
int ShutdownSend(Handle h);
// Waits until the handle is readable (or writable): 1 ready, 0 time-out,
// -1 failure. timeoutMs -1 waits without a limit. With a waker, a signal on
// it ends the wait at once with kWoken (the signal stays set until
// ClearWaker).
inline constexpr int kWoken = 2;
int Wait(Handle h, bool forWrite, int timeoutMs, Handle waker = kInvalidHandle);

// A wake-up handle: another thread signals it to end a Wait in progress (a
// cancel). Signal is safe from any thread; the rest belong to the owner.
Handle CreateWaker();
void CloseWaker(Handle w);
void SignalWaker(Handle w);
void ClearWaker(Handle w);
int SetNonBlocking(Handle h, bool on);
// While on, the OS gathers consecutive sends into full segments; turning it
// off sends whatever is held at once (TCP_CORK where the OS has it).
int SetCoalescing(Handle h, bool on);
// Bytes readable without blocking, or -1.
int BytesAvailable(Handle h);
int LocalAddress(Handle h, Address& out);
int PeerAddress(Handle h, Address& out);

enum class Option {
  Linger,
  RecvBuff,
  SendBuff,
  RecvTimeout,
  SendTimeout,
  Reuse,
  TTL,
  Broadcast,
  MulticastTTL,
  MulticastLoop
};
int SetOption(Handle h, Family family, Option option, bool enabled, int value);

// How a host text is looked up: as a name (with the port), or as the
// wildcard or loopback address of the family for the port alone.
enum class HostKind { Name, Wildcard, Loopback };
// One lookup for one family (Unspec lets the resolver choose); 0 or a code.
int Resolve(const std::string& host, const std::string& port, Family family, SockType type,
            HostKind kind, Address& out);
// Every address of a name, as text; 0 or a code.
int ResolveAll(const std::string& host, Family family, std::vector<std::string>& out);
// A numeric port or a service name for TCP; -1 when unknown.
int ResolvePort(const std::string& port);

// The machine's host name, empty when the OS gives none.
std::string HostName();
// Gives up the rest of the thread's time slice.
void YieldThread();
// The TLS library writes to the handle with plain write(), which has no
// MSG_NOSIGNAL: on POSIX a peer that has gone would raise SIGPIPE and end the
// process. Called once when the TLS library starts, this sets SIGPIPE to
// ignored for the whole process (a process-wide change that any host program
// of these classes inherits): such writes then fail with EPIPE, which the
// transport reports as 10054. The plain sends never need it (MSG_NOSIGNAL).
// Platforms without the signal do nothing.
void IgnoreBrokenPipe();

}  // namespace kurno::net::os
