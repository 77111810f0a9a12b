#pragma once
#include "mail/net/sockos.h"

// Inside the socket seam's implementations only: the seam's enumerations as
// the numbers of the BSD socket interface, which POSIX and Windows Sockets
// share (sockaddr_common.cpp, over each platform's socket headers).
namespace kurno::net::os {

int NativeFamily(Family f);      // AF_INET, AF_INET6, AF_UNSPEC
int NativeType(SockType t);      // SOCK_STREAM, SOCK_DGRAM, 0
int NativeProtocol(SockType t);  // IPPROTO_TCP, IPPROTO_UDP, 0

}  // namespace kurno::net::os
