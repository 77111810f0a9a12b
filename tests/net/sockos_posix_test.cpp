// The socket seam on Linux: errno and resolver statuses onto the Windows
// Sockets numbers (Windows reports those numbers itself).
#include <gtest/gtest.h>
#include <netdb.h>

#include <cerrno>

#include "mail/net/sockos.h"

namespace kurno::net {
namespace {

TEST(SocketErrorText, OsErrorsMapOntoWindowsSocketsNumbers) {
  struct Case {
    int os;
    int wsa;
  } cases[] = {
      {0, 0},
      {ECONNREFUSED, 10061},
      {ETIMEDOUT, 10060},
      {ECONNRESET, 10054},
      {EPIPE, 10054},
      {EWOULDBLOCK, 10035},
      {EINPROGRESS, 10036},
      {EADDRINUSE, 10048},
      {EADDRNOTAVAIL, 10049},
      {ENETUNREACH, 10051},
      {EHOSTUNREACH, 10065},
      {ENOTSOCK, 10038},
      {EBADF, 10009},
  };
  for (const auto& c : cases) EXPECT_EQ(os::MapOsError(c.os), c.wsa) << c.os;
  EXPECT_EQ(os::MapResolverError(EAI_NONAME), 11001);
  EXPECT_EQ(os::MapResolverError(EAI_AGAIN), 11002);
  EXPECT_EQ(os::MapResolverError(EAI_FAIL), 11003);
  EXPECT_EQ(os::MapResolverError(0), 0);
}

}  // namespace
}  // namespace kurno::net
