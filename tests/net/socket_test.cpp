// The TCP transport against a raw loopback peer that the test drives.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "mail/net/sockerrors.h"
#include "mail/net/sockos.h"
#include "mail/net/tcpsocket.h"
#include "mail/net/tls_openssl.h"
#include "net/support/scripted_server.h"

namespace kurno::net {
namespace {

using namespace std::chrono_literals;

// Every wait of the client in these tests: short, and the bound of the test.
constexpr int kWait = 300;

// A listening peer on loopback; the test accepts and talks to it directly.
class Peer {
 public:
  // Binding port 0 lets the kernel choose a free port, which getsockname then reads back. ok_
  // stays false when bind or listen fails, for instance on a host without IPv6 loopback.
  explicit Peer(bool ip6 = false) {
    listen_ = ::socket(ip6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    sockaddr_storage ss{};
    socklen_t len;
    if (ip6) {
      auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
      a->sin6_family = AF_INET6;
      a->sin6_addr = in6addr_loopback;
      len = sizeof *a;
    } else {
      auto* a = reinterpret_cast<sockaddr_in*>(&ss);
      a->sin_family = AF_INET;
      a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      len = sizeof *a;
    }
    ok_ = ::bind(listen_, reinterpret_cast<sockaddr*>(&ss), len) == 0 && ::listen(listen_, 8) == 0;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&ss), &len);
    port_ = ntohs(ip6 ? reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port
                      : reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
  }
  // The sender thread is joined before the connection closes, so it never writes to a closed or
  // reused descriptor.
  ~Peer() {
    if (sender_.joinable()) sender_.join();
    if (conn_ >= 0) ::close(conn_);
    ::close(listen_);
  }
  bool ok() const { return ok_; }
  std::string port() const { return std::to_string(port_); }
  bool Accept() {
    pollfd p{listen_, POLLIN, 0};
    // The wait for the client is bounded at five seconds, so a connect that never arrives makes
    // the test fail instead of hanging.
    if (::poll(&p, 1, 5000) <= 0) return false;
    conn_ = ::accept(listen_, nullptr, nullptr);
    return conn_ >= 0;
  }
  // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE that
  // would kill the test process.
  void Send(const std::string& s) { ::send(conn_, s.data(), s.size(), MSG_NOSIGNAL); }
  // Sends the chunks from another thread, `pause` apart, each its own segment.
  void SendLater(std::vector<std::string> chunks, std::chrono::milliseconds pause) {
    // Joining the previous sender first keeps the chunks of successive calls from interleaving.
    if (sender_.joinable()) sender_.join();
    sender_ = std::thread([this, chunks, pause] {
      for (const auto& c : chunks) {
        // The pause comes before every chunk, the first included, so each chunk is likely to
        // arrive as its own segment after the client has started waiting.
        std::this_thread::sleep_for(pause);
        Send(c);
      }
    });
  }
  std::string Receive(size_t n) {
    std::string out;
    char buf[65536];
    // The loop reads until n bytes have arrived, the peer closes, or five seconds pass with
    // nothing, so a short result means data went missing.
    while (out.size() < n) {
      pollfd p{conn_, POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0) break;
      ssize_t r = ::recv(conn_, buf, sizeof buf, 0);
      if (r <= 0) break;
      out.append(buf, static_cast<size_t>(r));
    }
    return out;
  }
  // Resetting conn_ keeps the destructor from closing the same descriptor a second time.
  void Close() {
    ::close(conn_);
    conn_ = -1;
  }

 private:
  int listen_ = -1;
  int conn_ = -1;
  int port_ = 0;
  bool ok_ = false;
  std::thread sender_;
};

class SocketTest : public ::testing::Test {
 protected:
  // Line-end conversion is on for every fixture test unless a test turns it off, and the fixture's
  // socket is already connected and accepted when each test starts.
  void SetUp() override {
    ASSERT_TRUE(peer.ok());
    sock.ConvertLineEnd = true;
    sock.Connect("127.0.0.1", peer.port());
    ASSERT_EQ(sock.LastError(), 0) << sock.LastErrorDesc();
    ASSERT_TRUE(peer.Accept());
  }
  // Members are destroyed in reverse order, so the socket closes before the peer joins its sender
  // and closes its ends.
  Peer peer;
  TTcpSocket sock{TlsPluginOf<TTlsNone>()};
};

TEST_F(SocketTest, LineSplitAcrossSegmentsIsReadOnce) {
  struct Case {
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
  } cases[] = {
      {{"250 OK\r", "\nnext\r\n"}, {"250 OK", "next"}},
      {{"250 O", "K\r\n"}, {"250 OK"}},
      {{"one\n", "two\r\n"}, {"one", "two"}},
      {{"one\rtwo\r\n"}, {"one", "two"}},
      {{"lf\n\r", "x\r\n"}, {"lf", "x"}},
  };
  // Each case checks that its own data was read completely, so leftover bytes cannot leak into the
  // next case.
  for (const auto& c : cases) {
    peer.SendLater(c.chunks, 20ms);
    for (const auto& want : c.lines) {
      // With conversion on, a CR LF split across segments, a lone LF, a lone CR and an LF followed
      // by a CR each end exactly one line, and none of them produces an extra empty line.
      EXPECT_EQ(sock.RecvString(kWait), want);
      EXPECT_EQ(sock.LastError(), 0) << sock.LastErrorDesc();
    }
    // Nothing stray is left behind (no empty line from a split CR LF).
    EXPECT_EQ(sock.LineBuffer(), "");
    // Neither the line buffer nor the kernel queue may hold anything after the expected lines.
    EXPECT_EQ(sock.WaitingData(), 0);
  }
}

TEST_F(SocketTest, ExactTerminatorWithoutLineEndConversion) {
  // Without conversion only CR LF ends a line for RecvString, so the bare LF stays inside the
  // first line.
  sock.ConvertLineEnd = false;
  peer.Send("a\nb\r\nc||d||");
  EXPECT_EQ(sock.RecvString(kWait), "a\nb");
  EXPECT_EQ(sock.RecvTerminated(kWait, "||"), "c");
  EXPECT_EQ(sock.RecvTerminated(kWait, "||"), "d");
  // An empty terminator returns an empty string.
  EXPECT_EQ(sock.RecvTerminated(kWait, ""), "");
}

TEST_F(SocketTest, SecondLineOfAPacketComesFromTheBuffer) {
  peer.Send("one\r\ntwo\r\n");
  EXPECT_EQ(sock.RecvString(kWait), "one");
  // RecvCounter staying unchanged after the second read shows the second line came from the bytes
  // already buffered by the first read.
  int32_t received = sock.RecvCounter();
  EXPECT_EQ(sock.LineBuffer(), "two\r\n");
  EXPECT_EQ(sock.RecvString(kWait), "two");
  EXPECT_EQ(sock.RecvCounter(), received);  // no further receive was needed
}

TEST_F(SocketTest, PeerCloseGivesConnectionReset) {
  peer.Send("partial");
  peer.Close();
  // The bytes that arrived before the close do not make a line, so the read returns empty and
  // reports the peer closing as a reset.
  EXPECT_EQ(sock.RecvString(kWait), "");
  EXPECT_EQ(sock.LastError(), 10054);
  EXPECT_EQ(sock.LastErrorDesc(), "Connection reset by peer");
  // What arrived before the close is kept for a later read.
  EXPECT_EQ(sock.LineBuffer(), "partial");
}

TEST_F(SocketTest, SilenceTimesOut) {
  // Nothing is sent, so the read ends after kWait with the time-out error.
  EXPECT_EQ(sock.RecvString(kWait), "");
  EXPECT_EQ(sock.LastError(), 10060);
  EXPECT_EQ(sock.LastErrorDesc(), "Connection timed out");
}

TEST_F(SocketTest, LineLongerThanTheLimitEndsTheRead) {
  sock.MaxLineLength = 1000;
  peer.Send(std::string(1500, 'x'));
  // After 1000 bytes without a terminator the read gives up with its own error instead of waiting
  // for a line end.
  EXPECT_EQ(sock.RecvString(kWait), "");
  EXPECT_EQ(sock.LastError(), 10055);
  // Nothing is discarded: all 1500 bytes stay in the buffer.
  EXPECT_EQ(sock.LineBuffer().size(), 1500u);
}

TEST(Socket, InterPacketTimeoutLimitsEachWaitOrTheWholeLine) {
  // Five bytes 80 ms apart, then the line end: each gap is within the
  // time-out, the whole line is not.
  const std::vector<std::string> drip = {"a", "b", "c", "d", "e", "\r\n"};
  // The chunks go out at about 80, 160, 240, 320, 400 and 480 ms. Per packet, each wait is about
  // 80 ms, well under the 300 ms limit. Counted over the whole line, the 300 ms limit passes
  // before the line end arrives at about 480 ms.
  for (bool perPacket : {true, false}) {
    Peer peer;
    TTcpSocket sock{TlsPluginOf<TTlsNone>()};
    sock.InterPacketTimeout = perPacket;
    sock.Connect("127.0.0.1", peer.port());
    ASSERT_TRUE(peer.Accept());
    peer.SendLater(drip, 80ms);
    EXPECT_EQ(sock.RecvString(kWait), perPacket ? "abcde" : "");
    EXPECT_EQ(sock.LastError(), perPacket ? 0 : 10060);
  }
}

TEST_F(SocketTest, SendsGoOutInChunks) {
  std::vector<std::string> counts;
  sock.OnStatus = [&](TBaseSocket*, THookSocketReason r, const std::string& v) {
    if (r == HR_WriteCount) counts.push_back(v);
  };
  int monitored = 0;
  sock.OnMonitor = [&](TBaseSocket*, bool writing, const void*, int len) {
    if (writing) monitored += len;
  };
  // 4500 bytes in chunks of at most 1000 gives four full chunks and a final 500, and each one is
  // reported as its own write count in decimal.
  sock.SendMaxChunk = 1000;
  std::string payload(4500, 'p');
  EXPECT_EQ(sock.SendBuffer(payload.data(), static_cast<int>(payload.size())), 4500);
  EXPECT_EQ(counts, (std::vector<std::string>{"1000", "1000", "1000", "1000", "500"}));
  EXPECT_EQ(monitored, 4500);
  // The monitor and the send counter both add up to the whole payload, and the peer receives it
  // unchanged.
  EXPECT_EQ(sock.SendCounter(), 4500);
  EXPECT_EQ(peer.Receive(4500), payload);
}

TEST_F(SocketTest, StopFlagAbortsTheNextOperation) {
  // The flag aborts one operation and then clears itself, so it is set again before the receive is
  // tried.
  sock.StopFlag = true;
  EXPECT_EQ(sock.SendBuffer("x", 1), 0);
  EXPECT_EQ(sock.LastError(), 10053);
  EXPECT_FALSE(sock.StopFlag);
  sock.StopFlag = true;
  char c;
  EXPECT_EQ(sock.RecvBuffer(&c, 1), 0);
  EXPECT_EQ(sock.LastError(), 10053);
}

TEST_F(SocketTest, ReadFilterAndMonitorSeeReceivedData) {
  std::string seen;
  sock.OnMonitor = [&](TBaseSocket*, bool writing, const void* b, int len) {
    if (!writing) seen.append(static_cast<const char*>(b), static_cast<size_t>(len));
  };
  // The monitor sees the raw bytes before the read filter runs, while the line comes from the
  // filtered data, with its first two bytes removed.
  sock.OnReadFilter = [](TBaseSocket*, std::string& d) { d.erase(0, 2); };
  peer.Send("xxline\r\n");
  EXPECT_EQ(sock.RecvString(kWait), "line");
  EXPECT_EQ(seen, "xxline\r\n");
}

TEST_F(SocketTest, PurgeDiscardsAndCloseIsRepeatable) {
  peer.Send("junk\r\nmore");
  // CanRead waits until the data has arrived, so the purge below has something to discard.
  EXPECT_TRUE(sock.CanRead(kWait));
  EXPECT_GT(sock.WaitingData(), 0);
  sock.Purge();
  EXPECT_EQ(sock.WaitingData(), 0);
  EXPECT_EQ(sock.LastError(), 0);
  int closes = 0;
  sock.OnStatus = [&](TBaseSocket*, THookSocketReason r, const std::string&) {
    // Every CloseSocket call reports a close, even one on a socket that is already closed, so the
    // count is two.
    closes += r == HR_SocketClose;
  };
  sock.CloseSocket();
  EXPECT_EQ(sock.Socket(), os::kInvalidHandle);
  sock.CloseSocket();
  EXPECT_EQ(closes, 2);
  // A closed socket fails at once instead of waiting.
  EXPECT_EQ(sock.RecvString(60000), "");
  EXPECT_NE(sock.LastError(), 0);
}

TEST_F(SocketTest, AddressesReadBack) {
  EXPECT_EQ(sock.GetRemoteSinIP(), "127.0.0.1");
  EXPECT_EQ(std::to_string(sock.GetRemoteSinPort()), peer.port());
  EXPECT_EQ(sock.GetLocalSinIP(), "127.0.0.1");
  EXPECT_GT(sock.GetLocalSinPort(), 0);
  EXPECT_FALSE(sock.IP6used());
}

TEST(Socket, ConnectReportsItsSteps) {
  Peer peer;
  TTcpSocket sock{TlsPluginOf<TTlsNone>()};
  std::vector<std::pair<THookSocketReason, std::string>> seen;
  sock.OnStatus = [&](TBaseSocket*, THookSocketReason r, const std::string& v) {
    seen.emplace_back(r, v);
  };
  sock.Connect("127.0.0.1", peer.port());
  ASSERT_EQ(sock.LastError(), 0);
  // The reports must match exactly: resolving begins and ends with host and port, the socket is
  // created with its family named, and then the connect follows. No other report may come between
  // them.
  std::vector<std::pair<THookSocketReason, std::string>> want = {
      {HR_ResolvingBegin, "127.0.0.1:" + peer.port()},
      {HR_ResolvingEnd, "127.0.0.1:" + peer.port()},
      {HR_SocketCreate, "IPv4"},
      {HR_Connect, "127.0.0.1:" + peer.port()},
  };
  EXPECT_EQ(seen, want);
}

// Binding to the any address and port 0 changes nothing, so no handle is created and nothing is
// reported.
TEST(Socket, BindToAnyOnAFreshSocketDoesNothing) {
  TTcpSocket sock{TlsPluginOf<TTlsNone>()};
  int reports = 0;
  sock.OnStatus = [&](TBaseSocket*, THookSocketReason, const std::string&) { ++reports; };
  sock.Bind("0.0.0.0", "0");
  EXPECT_EQ(reports, 0);
  EXPECT_EQ(sock.Socket(), os::kInvalidHandle);
  EXPECT_EQ(sock.LastError(), 0);
}

TEST(Socket, BindToALocalAddressCreatesTheHandle) {
  TTcpSocket sock{TlsPluginOf<TTlsNone>()};
  // A specific local address makes Bind create the handle and bind it, and the kernel then assigns
  // the port.
  sock.Bind("127.0.0.1", "0");
  EXPECT_EQ(sock.LastError(), 0);
  EXPECT_NE(sock.Socket(), os::kInvalidHandle);
  EXPECT_EQ(sock.GetLocalSinIP(), "127.0.0.1");
  EXPECT_GT(sock.GetLocalSinPort(), 0);
}

// A port with nobody listening: bound once, then released.
std::string FreePort() {
  // The Peer is destroyed on return, which closes its listener and leaves the port without one.
  Peer p;
  return p.port();
}

TEST(Socket, RefusedConnectWithAndWithoutTimeout) {
  std::string port = FreePort();
  // A refusal gives the same code, description and a single "code,description" error report
  // whether or not a connect time-out is set.
  for (int timeout : {0, kWait}) {
    std::vector<std::string> errors;
    TTcpSocket sock{TlsPluginOf<TTlsNone>()};
    sock.OnStatus = [&](TBaseSocket*, THookSocketReason r, const std::string& v) {
      if (r == HR_Error) errors.push_back(v);
    };
    sock.ConnectionTimeout = timeout;
    sock.Connect("127.0.0.1", port);
    EXPECT_EQ(sock.LastError(), 10061) << timeout;
    EXPECT_EQ(sock.LastErrorDesc(), "Connection refused");
    EXPECT_EQ(errors, std::vector<std::string>{"10061,Connection refused"});
    // The socket is back in blocking mode after the failed connect.
    EXPECT_FALSE(sock.NonBlockMode());
  }
}

TEST(Socket, RaiseExceptRaisesTheSocketError) {
  TTcpSocket sock{TlsPluginOf<TTlsNone>()};
  sock.RaiseExcept = true;
  try {
    sock.Connect("127.0.0.1", FreePort());
    FAIL() << "no error raised";
  } catch (const ESocketError& e) {
    EXPECT_EQ(e.ErrorCode, 10061);
    EXPECT_EQ(e.ErrorMessage, "Connection refused");
    // The exception text combines the fixed prefix with the code and the description.
    EXPECT_STREQ(e.what(), "TCP/IP Socket error 10061: Connection refused");
  }
}

TEST(Socket, ConnectToAFullBacklogTimesOut) {
  // A listener that never accepts, with its queue filled: further SYNs are
  // dropped, so the connect can only end by its time-out.
  int l = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // A backlog of 0 leaves the queue as short as the kernel allows.
  ASSERT_EQ(::listen(l, 0), 0);
  socklen_t len = sizeof a;
  ::getsockname(l, reinterpret_cast<sockaddr*>(&a), &len);
  std::string port = std::to_string(ntohs(a.sin_port));
  // The fillers are kept alive so their connections keep occupying the listen queue.
  std::vector<std::unique_ptr<TTcpSocket>> fillers;
  bool timedOut = false;
  // Connects continue, for at most eight, until one ends with the time-out error.
  for (int i = 0; i < 8 && !timedOut; ++i) {
    auto s = std::make_unique<TTcpSocket>(TlsPluginOf<TTlsNone>());
    s->ConnectionTimeout = 200;
    s->Connect("127.0.0.1", port);
    timedOut = s->LastError() == 10060;
    fillers.push_back(std::move(s));
  }
  ::close(l);
  // A kernel that accepts every connection never produces the time-out, so the test is skipped
  // there rather than failed.
  if (!timedOut) GTEST_SKIP() << "this kernel accepts beyond the listen queue";
  EXPECT_EQ(fillers.back()->LastErrorDesc(), "Connection timed out");
}

TEST(Socket, UnknownHostIsReportedByTheResolver) {
  TTcpSocket sock{TlsPluginOf<TTlsNone>()};
  sock.Connect("no-such-host.invalid", "25");
  // Any one of three resolver codes is accepted, since the one returned for an unknown name
  // differs between resolvers.
  EXPECT_TRUE(sock.LastError() == 11001 || sock.LastError() == 11002 || sock.LastError() == 11004)
      << sock.LastError() << " " << sock.LastErrorDesc();
  EXPECT_EQ(sock.Socket(), os::kInvalidHandle);
}

TEST(Socket, IPv6Loopback) {
  Peer peer(true);
  // The peer could not bind the IPv6 loopback, so the test is skipped.
  if (!peer.ok()) GTEST_SKIP() << "no IPv6 loopback";
  TTcpSocket sock{TlsPluginOf<TTlsNone>()};
  std::string created;
  sock.OnStatus = [&](TBaseSocket*, THookSocketReason r, const std::string& v) {
    if (r == HR_SocketCreate) created = v;
  };
  sock.Connect("::1", peer.port());
  ASSERT_EQ(sock.LastError(), 0) << sock.LastErrorDesc();
  EXPECT_EQ(created, "IPv6");
  EXPECT_TRUE(sock.IP6used());
  EXPECT_EQ(sock.GetRemoteSinIP(), "::1");
  ASSERT_TRUE(peer.Accept());
  peer.Send("hello\r\n");
  EXPECT_EQ(sock.RecvString(kWait), "hello");
}

TEST(Socket, FamilyRestrictsTheLookup) {
  Peer peer4;
  TTcpSocket sock{TlsPluginOf<TTlsNone>()};
  // With only IPv6 allowed, an IPv4 literal cannot be connected to.
  sock.SetFamily(SF_IP6);
  sock.Connect("127.0.0.1", peer4.port());
  EXPECT_NE(sock.LastError(), 0);
  sock.CloseSocket();
  // The family setting survives CloseSocket.
  EXPECT_EQ(sock.Family(), SF_IP6);
  sock.SetFamily(SF_IP4);
  // With only IPv4 allowed, "localhost" resolves to an IPv4 address, where the peer listens.
  sock.Connect("localhost", peer4.port());
  EXPECT_EQ(sock.LastError(), 0) << sock.LastErrorDesc();
  EXPECT_FALSE(sock.IP6used());
}

TEST(Socket, PreferenceBetweenFamiliesForANameWithBoth) {
  std::vector<std::string> v4, v6;
  os::ResolveAll("localhost", os::Family::IP4, v4);
  os::ResolveAll("localhost", os::Family::IP6, v6);
  // The preference can only show when the name resolves to both families.
  if (v4.empty() || v6.empty()) GTEST_SKIP() << "localhost has no address of both families here";
  Peer peer4;
  TTcpSocket sock{TlsPluginOf<TTlsNone>()};
  // The default prefers IPv4.
  sock.Connect("localhost", peer4.port());
  EXPECT_FALSE(sock.IP6used());
  TTcpSocket sock6{TlsPluginOf<TTlsNone>()};
  sock6.PreferIP4 = false;
  // Only the family chosen is checked, not whether the connect to port 1 succeeds.
  sock6.Connect("localhost", "1");
  EXPECT_TRUE(sock6.IP6used());
}

TEST(Socket, LocalNameAndNameLookups) {
  TTcpSocket sock{TlsPluginOf<TTlsNone>()};
  EXPECT_FALSE(sock.LocalName().empty());
  EXPECT_EQ(sock.ResolveName("127.0.0.1"), "127.0.0.1");
  // An unknown name resolves to the any address instead of an error.
  EXPECT_EQ(sock.ResolveName("no-such-host.invalid"), "0.0.0.0");
  EXPECT_EQ(sock.ResolvePort("25"), 25);
  // A service name is resolved to its port as well as a numeric string.
  EXPECT_EQ(sock.ResolvePort("smtp"), 25);
}

TEST(Socket, PendingOptionsWaitForTheHandle) {
  Peer peer;
  TTcpSocket sock{TlsPluginOf<TTlsNone>()};
  // Options set before any handle exists are kept and applied when Connect creates the handle.
  sock.SetNonBlockMode(true);
  EXPECT_TRUE(sock.NonBlockMode());
  sock.SetLinger(true, 0);
  sock.Connect("127.0.0.1", peer.port());
  // Non-blocking from the start: the connect is still on its way.
  EXPECT_TRUE(sock.LastError() == 0 || sock.LastError() == 10036) << sock.LastError();
  // CanWrite becoming true shows that the connect completed.
  EXPECT_TRUE(sock.CanWrite(kWait));
  EXPECT_TRUE(sock.NonBlockMode());
}

TEST(Tls, PluginWithoutTlsRefusesTheHandshake) {
  test::ScriptedServer server({test::Greet("220 hi\r\n")});
  TTcpSocket sock{TlsPluginOf<TTlsNone>()};
  sock.Connect("127.0.0.1", std::to_string(server.port()));
  ASSERT_EQ(sock.LastError(), 0);
  EXPECT_EQ(sock.SSL().LibName(), "tls_none");
  EXPECT_EQ(sock.SSL().LibVersion(), "Without SSL support");
  // The plugin without TLS support fails the handshake with the TLS error code and a fixed
  // description.
  sock.SSLDoConnect();
  EXPECT_EQ(sock.LastError(), 10091);
  EXPECT_EQ(sock.LastErrorDesc(), "SSL/TLS support is not compiled!");
  EXPECT_FALSE(sock.SSL().SSLEnabled());
}

TEST(Tls, DefaultPluginIsOpenSsl) {
  TTcpSocket sock;
  EXPECT_EQ(sock.SSL().LibName(), "tls_openssl");
  EXPECT_NE(sock.SSL().LibVersion().find("OpenSSL 3"), std::string::npos);
  EXPECT_TRUE(sock.SSL().VerifyCert);
  // The default plugin verifies certificates, uses the forward-secret cipher list, allows every
  // protocol type, and turns legacy protocols off.
  EXPECT_EQ(sock.SSL().Ciphers, kForwardSecretCiphers);
  EXPECT_EQ(sock.SSL().SSLType, LT_all);
  EXPECT_FALSE(sock.SSL().AllowLegacyProtocols);
}

TEST(Tls, HandshakeToASilentServerEndsAtTheTimeout) {
  // The server accepts and then stays silent, so the handshake can only end by its time-out.
  test::ScriptedServer server({test::Silent(test::After::Stall)});
  TTcpSocket sock;
  sock.ConnectionTimeout = kWait;
  sock.Connect("127.0.0.1", std::to_string(server.port()));
  ASSERT_EQ(sock.LastError(), 0);
  sock.SSLDoConnect();
  // A time-out is told apart from a broken channel.
  EXPECT_EQ(sock.LastError(), 10060);
  EXPECT_EQ(sock.LastErrorDesc(), "Connection timed out");
  // The TLS layer classifies the failure as a time-out, and the socket is back in blocking mode
  // afterwards.
  EXPECT_EQ(sock.SSL().LastErrorKind(), TTlsErrorKind::Timeout);
  EXPECT_FALSE(sock.SSL().SSLEnabled());
  EXPECT_FALSE(sock.NonBlockMode());
}

TEST(Tls, HandshakeWithAPlainTextServerFailsWithTheLibraryText) {
  // The server sends a plain-text greeting where the handshake expects TLS records.
  test::ScriptedServer server({test::Greet("220 not tls\r\n", test::After::Stall)});
  TTcpSocket sock;
  sock.ConnectionTimeout = kWait;
  sock.Connect("127.0.0.1", std::to_string(server.port()));
  sock.SSLDoConnect();
  EXPECT_EQ(sock.LastError(), 10091);
  EXPECT_NE(sock.SSL().LastError(), 0);
  EXPECT_EQ(sock.SSL().LastErrorKind(), TTlsErrorKind::Library);
  // The library's error text is copied into the socket's description, and that text contains the
  // library's "error:" marker.
  EXPECT_EQ(sock.LastErrorDesc(), sock.SSL().LastErrorDesc());
  EXPECT_NE(sock.LastErrorDesc().find("error:"), std::string::npos) << sock.LastErrorDesc();
}

}  // namespace
}  // namespace kurno::net
