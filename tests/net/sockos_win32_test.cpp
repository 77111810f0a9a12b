// The transport over Windows Sockets: the peer is a plain Winsock listener
// in the test itself.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format on

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "mail/net/tcpsocket.h"

namespace kurno::net {
namespace {

// Generous for a loaded machine, and still the bound of every wait.
constexpr int kWait = 20000;

// A listener on a loopback port the system picks.
class Listener {
 public:
  Listener() {
    InitSocketInterface();
    s_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof a;
    bind(s_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(s_, 4);
    getsockname(s_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~Listener() { Close(); }
  void Close() {
    if (s_ != INVALID_SOCKET) closesocket(s_);
    s_ = INVALID_SOCKET;
  }
  std::string port() const { return std::to_string(port_); }
  // The next connection (the caller closes it).
  SOCKET Accept() { return accept(s_, nullptr, nullptr); }

 private:
  SOCKET s_ = INVALID_SOCKET;
  int port_ = 0;
};

void SendRaw(SOCKET s, const std::string& bytes) {
  send(s, bytes.data(), static_cast<int>(bytes.size()), 0);
}

TEST(WinsockTransport, LinesAcrossSegmentsAndPeerClose) {
  Listener listener;
  TTcpSocket sock;
  sock.ConnectionTimeout = kWait;
  sock.Connect("127.0.0.1", listener.port());
  ASSERT_EQ(sock.LastError(), 0) << sock.LastErrorDesc();
  SOCKET peer = listener.Accept();
  ASSERT_NE(peer, INVALID_SOCKET);
  SendRaw(peer, "250-first\r\n250 sec");
  EXPECT_EQ(sock.RecvString(kWait), "250-first");
  SendRaw(peer, "ond\r\n");
  EXPECT_EQ(sock.RecvString(kWait), "250 second");
  EXPECT_EQ(sock.GetRemoteSinPort(), std::stoi(listener.port()));
  sock.SendString("QUIT\r\n");
  char buf[16] = {};
  EXPECT_EQ(recv(peer, buf, sizeof buf, 0), 6);
  EXPECT_EQ(std::string(buf, 6), "QUIT\r\n");
  closesocket(peer);
  EXPECT_EQ(sock.RecvString(kWait), "");
  EXPECT_EQ(sock.LastError(), 10054);
}

// A refused connect is the refusal, with or without the non-blocking
// connect and its wait (select reports it in the except set).
TEST(WinsockTransport, RefusedConnectWithAndWithoutTimeout) {
  std::string port;
  {
    Listener gone;
    port = gone.port();
  }
  for (int timeout : {0, kWait}) {
    TTcpSocket sock;
    sock.ConnectionTimeout = timeout;
    sock.Connect("127.0.0.1", port);
    EXPECT_EQ(sock.LastError(), 10061) << "time-out " << timeout << ": " << sock.LastErrorDesc();
    EXPECT_EQ(sock.LastErrorDesc(), "Connection refused");
  }
}

// Interrupt from another thread ends a receive that would wait for the
// whole time-out: the wake-up reaches the wait, whenever it comes.
TEST(WinsockTransport, InterruptEndsAWaitInProgress) {
  Listener listener;
  TTcpSocket sock;
  sock.Connect("127.0.0.1", listener.port());
  ASSERT_EQ(sock.LastError(), 0);
  SOCKET peer = listener.Accept();
  std::thread stopper([&sock] { sock.Interrupt(); });
  const std::string line = sock.RecvString(kWait * 10);
  stopper.join();
  EXPECT_EQ(line, "");
  EXPECT_EQ(sock.LastError(), 10053);
  // The next operation is not interrupted again.
  SendRaw(peer, "220 ready\r\n");
  EXPECT_EQ(sock.RecvString(kWait), "220 ready");
  closesocket(peer);
}

TEST(WinsockTransport, UnknownHostIsReportedByTheResolver) {
  TTcpSocket sock;
  sock.Connect("no-such-host.invalid", "25");
  EXPECT_TRUE(sock.LastError() == 11001 || sock.LastError() == 11002 || sock.LastError() == 11004)
      << sock.LastError() << " " << sock.LastErrorDesc();
}

}  // namespace
}  // namespace kurno::net
