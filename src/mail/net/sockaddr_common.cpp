// The parts of the socket seam that read the same on every platform: the
// BSD socket interface's numbers and address structures, which POSIX and
// Windows Sockets share. Each platform's headers come from its own folder.
#include "socket_headers.h"

#include "mail/net/sockos.h"
#include "mail/net/sockos_native.h"

namespace kurno::net::os {

int NativeFamily(Family f) {
  switch (f) {
    case Family::IP4:
      return AF_INET;
    case Family::IP6:
      return AF_INET6;
    default:
      return AF_UNSPEC;
  }
}

int NativeType(SockType t) {
  switch (t) {
    case SockType::Stream:
      return SOCK_STREAM;
    case SockType::Datagram:
      return SOCK_DGRAM;
    default:
      return 0;
  }
}

int NativeProtocol(SockType t) {
  switch (t) {
    case SockType::Stream:
      return IPPROTO_TCP;
    case SockType::Datagram:
      return IPPROTO_UDP;
    default:
      return 0;
  }
}

Family AddressFamily(const Address& a) {
  if (a.len == 0) return Family::Unspec;
  switch (reinterpret_cast<const sockaddr*>(a.raw)->sa_family) {
    case AF_INET:
      return Family::IP4;
    case AF_INET6:
      return Family::IP6;
    default:
      return Family::Unspec;
  }
}

std::string AddressIP(const Address& a) {
  char buf[INET6_ADDRSTRLEN] = {};
  switch (AddressFamily(a)) {
    case Family::IP4:
      inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a.raw)->sin_addr, buf, sizeof buf);
      return buf;
    case Family::IP6:
      inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a.raw)->sin6_addr, buf,
                sizeof buf);
      return buf;
    default:
      return "0.0.0.0";
  }
}

int AddressPort(const Address& a) {
  switch (AddressFamily(a)) {
    case Family::IP4:
      return ntohs(reinterpret_cast<const sockaddr_in*>(a.raw)->sin_port);
    case Family::IP6:
      return ntohs(reinterpret_cast<const sockaddr_in6*>(a.raw)->sin6_port);
    default:
      return 0;
  }
}

}  // namespace kurno::net::os
