// The SChannel plug-in under a real TLS peer: the SMTP client against the
// project's SMTP server and an echo server, both run on the Linux side by
// the tls_peer fixture (tls_peer/tls_peer.py) and reached over loopback.
// The certificate checks are the program's own: a chain from a CA nobody
// trusts must be refused even where the system's automatic check (wine's)
// would let it through.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "mail/net/tcpsocket.h"
#include "mail/net/tls_ciphers.h"
#include "mail/smtp/smtpclient.h"

namespace kurno::smtp {
namespace {

using namespace kurno::net;
namespace fs = std::filesystem;

// Generous for a loaded machine, and still the bound of every wait.
constexpr int kWait = 20000;

// The fixture's folder as this side sees it: KURNO_TLS_PEER_DIR, or the
// Linux folder of the build through wine's Z: drive.
std::string PeerDir() {
  if (const char* env = std::getenv("KURNO_TLS_PEER_DIR"); env && *env) return env;
  std::string dir = std::string("Z:") + KURNO_TLS_PEER_LINUX_DIR;
  for (char& c : dir) c = c == '/' ? '\\' : c;
  return dir;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

class SChannelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::ifstream list(fs::path(PeerDir()) / "peers.txt");
    std::string name;
    int port = 0;
    while (list >> name >> port) ports_[name] = port;
  }

  void SetUp() override {
    ASSERT_EQ(ports_.size(), 8u) << "the tls_peer fixture is not running (" << PeerDir() << ")";
  }

  static std::string Port(const std::string& peer) { return std::to_string(ports_[peer]); }
  static std::string CaFile() { return (fs::path(PeerDir()) / "ca.pem").string(); }

  // A channel to an echo peer, checked against the test CA.
  static void ConnectEcho(TTcpSocket& sock, const std::string& peer) {
    sock.ConnectionTimeout = kWait;
    sock.SSL().CertCAFile = CaFile();
    sock.Connect("localhost", Port(peer));
    ASSERT_EQ(sock.LastError(), 0) << sock.LastErrorDesc();
    sock.SSLDoConnect();
  }

  std::unique_ptr<TSmtpClient> Client(const std::string& peer, const std::string& host) {
    auto c = std::make_unique<TSmtpClient>();
    c->TargetHost = host;
    c->TargetPort = Port(peer);
    c->Timeout = kWait;
    c->Sock().ConnectionTimeout = kWait;
    c->SystemName = "client.test";
    return c;
  }

  // The bytes and the record the server saved for the message from `from`.
  static std::pair<std::string, std::string> Saved(const std::string& from) {
    for (const auto& e : fs::directory_iterator(fs::path(PeerDir()) / "mail")) {
      if (e.path().extension() != ".json") continue;
      const std::string json = ReadFile(e.path());
      if (json.find("\"mailFrom\":{\"address\":\"" + from + "\"") == std::string::npos) continue;
      fs::path eml = e.path();
      return {ReadFile(eml.replace_extension(".eml")), json};
    }
    return {};
  }

  static inline std::map<std::string, int> ports_;
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

bool Deliver(TSmtpClient& c, const std::string& from, const std::vector<std::string>& lines) {
  return c.MailFrom(from, static_cast<int32_t>(Joined(lines).size())) &&
         c.MailTo("bob@example.test") && c.MailData(lines) && c.Logout();
}

std::vector<std::string> Message(const std::string& from, size_t bodyLines) {
  std::vector<std::string> lines = {"From: " + from,
                                    "To: bob@example.test",
                                    "Subject: tls",
                                    "MIME-Version: 1.0",
                                    "Content-Type: text/plain; charset=ISO-8859-1",
                                    ""};
  for (size_t i = 0; i < bodyLines; ++i) {
    lines.push_back(std::to_string(i) + " Ol\xe1, mundo. " + std::string(i % 70, 'x'));
  }
  lines.push_back(".leading dot");
  return lines;
}

TEST_F(SChannelTest, DefaultPluginIsSChannel) {
  TTcpSocket sock;
  EXPECT_EQ(sock.SSL().LibName(), "tls_schannel");
  EXPECT_TRUE(sock.SSL().VerifyCert);
  EXPECT_EQ(sock.SSL().Ciphers, kForwardSecretCiphers);
  EXPECT_EQ(sock.SSL().SSLType, LT_all);
}

TEST_F(SChannelTest, StartTlsWithTheTestCaTrustedThroughCertCAFile) {
  auto c = Client("starttls", "localhost");
  c->AutoTLS = true;
  c->UserName = "alice";
  c->Password = "s3cret";
  c->Sock().SSL().CertCAFile = CaFile();
  ASSERT_TRUE(c->Login()) << c->Sock().LastErrorDesc();
  EXPECT_TRUE(c->Sock().SSL().SSLEnabled());
  EXPECT_EQ(c->FindCap("STARTTLS"), "");  // the capabilities are those after TLS
  EXPECT_TRUE(c->AuthDone());
  EXPECT_EQ(c->Sock().SSL().GetPeerName(), "localhost");
  EXPECT_EQ(c->Sock().SSL().GetVerifyCert(), 0);
  const auto lines = Message("starttls@example.test", 20);
  ASSERT_TRUE(Deliver(*c, "starttls@example.test", lines)) << c->ResultString();
  const auto [eml, json] = Saved("starttls@example.test");
  EXPECT_EQ(eml, Joined(lines));
  EXPECT_NE(json.find("\"secure\":true"), std::string::npos) << json;
  EXPECT_NE(json.find("\"user\":\"alice\""), std::string::npos) << json;
  // The name connected to travelled as SNI.
  EXPECT_NE(json.find("\"servername\":\"localhost\""), std::string::npos) << json;
}

TEST_F(SChannelTest, CertificateChecks) {
  struct Case {
    const char* name;
    const char* peer;
    const char* host;
    bool trustCa;
    bool verify;
    const char* refusal;  // the description; nullptr when accepted
  } cases[] = {
      {"trusted CA, by name", "implicit", "localhost", true, true, nullptr},
      {"trusted CA, by address", "implicit", "127.0.0.1", true, true, nullptr},
      {"CA not trusted", "implicit", "localhost", false, true,
       "Certificate verification failed: self-signed certificate in certificate chain"},
      {"another CA than the trusted one", "untrusted", "localhost", true, true,
       "Certificate verification failed: self-signed certificate in certificate chain"},
      {"made for another host, by name", "other", "localhost", true, true,
       "Certificate verification failed: hostname mismatch"},
      {"made for another host, by address", "other", "127.0.0.1", true, true,
       "Certificate verification failed: IP address mismatch"},
      {"verification off", "untrusted", "localhost", false, false, nullptr},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    auto c = Client(k.peer, k.host);
    c->FullSSL = true;
    c->Sock().SSL().VerifyCert = k.verify;
    if (k.trustCa) c->Sock().SSL().CertCAFile = CaFile();
    const bool ok = c->Login();
    if (!k.refusal) {
      EXPECT_TRUE(ok) << c->Sock().LastErrorDesc();
      EXPECT_TRUE(c->Logout());
      continue;
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(c->Sock().LastError(), 10091);
    EXPECT_EQ(c->Sock().SSL().LastErrorKind(), TTlsErrorKind::Verify);
    EXPECT_NE(c->Sock().SSL().LastError(), 0);
    EXPECT_EQ(c->Sock().LastErrorDesc(), k.refusal);
    EXPECT_FALSE(c->Sock().SSL().SSLEnabled());
  }
}

// A setting SChannel cannot honour fails the handshake with its reason
// before anything is sent; it is never dropped silently.
TEST_F(SChannelTest, SettingsItCannotHonourAreRefused) {
  struct Case {
    const char* name;
    void (*set)(TCustomTls&);
    const char* reason;  // part of the description
  } cases[] = {
      {"cipher list", [](TCustomTls& t) { t.Ciphers = "AES128-SHA"; }, "cipher list"},
      {"legacy version without the opt-in", [](TCustomTls& t) { t.SSLType = LT_TLSv1; },
       "older than 1.2"},
      {"client certificate as PEM", [](TCustomTls& t) { t.CertificateFile = "client.pem"; },
       "PKCS#12"},
      {"CA file that does not exist",
       [](TCustomTls& t) { t.CertCAFile = "Z:\\nonexistent\\ca.pem"; }, "cannot be loaded"},
      {"PKCS#12 that is no PKCS#12", [](TCustomTls& t) { t.PFX = "not a pfx"; },
       "PKCS#12 data cannot be loaded"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    TTcpSocket sock;
    sock.ConnectionTimeout = kWait;
    k.set(sock.SSL());
    sock.Connect("127.0.0.1", Port("implicit"));
    ASSERT_EQ(sock.LastError(), 0);
    sock.SSLDoConnect();
    EXPECT_EQ(sock.LastError(), 10091);
    EXPECT_EQ(sock.SSL().LastErrorKind(), TTlsErrorKind::Setting);
    EXPECT_NE(sock.LastErrorDesc().find(k.reason), std::string::npos) << sock.LastErrorDesc();
    EXPECT_FALSE(sock.SSL().SSLEnabled());
  }
}

// Some megabytes through the channel: many records each way, records split
// across TCP segments and segments holding several records.
TEST_F(SChannelTest, LargeMessageArrivesWhole) {
  auto c = Client("implicit", "localhost");
  c->FullSSL = true;
  c->Sock().SSL().CertCAFile = CaFile();
  ASSERT_TRUE(c->Login()) << c->Sock().LastErrorDesc();
  const auto lines = Message("large@example.test", 80000);
  ASSERT_GT(Joined(lines).size(), 4u << 20);
  ASSERT_TRUE(Deliver(*c, "large@example.test", lines)) << c->ResultString();
  const auto [eml, json] = Saved("large@example.test");
  EXPECT_TRUE(eml == Joined(lines)) << eml.size() << " bytes saved";
}

TEST_F(SChannelTest, EchoedBytesComeBackInOrder) {
  TTcpSocket sock;
  ConnectEcho(sock, "echo");
  ASSERT_EQ(sock.LastError(), 0) << sock.LastErrorDesc();
  const std::string version = sock.SSL().GetSSLVersion();
  EXPECT_TRUE(version == "TLSv1.2" || version == "TLSv1.3") << version;
  std::string sent;
  std::string received;
  // Chunks of odd sizes, each read back before the next: the peer echoes
  // record by record, so the reads see records cut anywhere.
  for (int round = 0; round < 40; ++round) {
    std::string chunk;
    for (int i = 0; i < 50000 + round * 997; ++i) {
      chunk.push_back(static_cast<char>((i * 31 + round) & 0xFF));
    }
    sock.SendString(chunk);
    ASSERT_EQ(sock.LastError(), 0) << sock.LastErrorDesc();
    sent += chunk;
    while (received.size() < sent.size()) {
      const std::string part = sock.RecvPacket(kWait);
      ASSERT_EQ(sock.LastError(), 0) << sock.LastErrorDesc();
      received += part;
    }
  }
  EXPECT_TRUE(received == sent) << received.size() << " of " << sent.size() << " bytes";
  sock.CloseSocket();
  EXPECT_FALSE(sock.SSL().SSLEnabled());
}

// The client certificate of a PKCS#12 file, for a peer that demands one
// from the test CA; without it, or with a wrong password, no channel.
TEST_F(SChannelTest, ClientCertificateFromPkcs12) {
  const std::string pfx = (fs::path(PeerDir()) / "client.p12").string();
  {
    TTcpSocket sock;
    sock.SSL().PFXfile = pfx;
    sock.SSL().KeyPassword = "segredo";
    ConnectEcho(sock, "mutual");
    ASSERT_EQ(sock.LastError(), 0) << sock.LastErrorDesc();
    sock.SendString("ping\r\n");
    EXPECT_EQ(sock.RecvString(kWait), "ping");
  }
  {
    TTcpSocket sock;
    sock.SSL().PFXfile = pfx;
    sock.SSL().KeyPassword = "errada";
    ConnectEcho(sock, "mutual");
    EXPECT_EQ(sock.LastError(), 10091);
    EXPECT_EQ(sock.SSL().LastErrorKind(), TTlsErrorKind::Setting);
    EXPECT_NE(sock.LastErrorDesc().find("password is wrong"), std::string::npos)
        << sock.LastErrorDesc();
  }
  {
    // The peer refuses during the handshake (TLS 1.2) or right after it
    // (TLS 1.3): either way nothing comes back.
    TTcpSocket sock;
    ConnectEcho(sock, "mutual");
    if (sock.LastError() == 0) {
      sock.SendString("ping\r\n");
      EXPECT_EQ(sock.RecvString(kWait), "");
    }
    EXPECT_NE(sock.LastError(), 0);
  }
}

// A server that offers nothing newer than TLS 1.1 is refused unless the
// settings opt in.
TEST_F(SChannelTest, VersionsBelowTls12AreRefused) {
  TTcpSocket sock;
  ConnectEcho(sock, "legacy");
  EXPECT_EQ(sock.LastError(), 10091);
  EXPECT_EQ(sock.SSL().LastErrorKind(), TTlsErrorKind::Channel);
  EXPECT_FALSE(sock.SSL().SSLEnabled());
  EXPECT_FALSE(sock.NonBlockMode());
}

// The server closes after QUIT: the channel reads as a closed connection.
// With its close_notify read first that is a plain reset (no TLS error);
// when the connection's end overtakes it (the server's timing, which the
// test cannot choose: on an idle machine it does), the channel says it was
// closed or broken. Either way nothing more is read.
TEST_F(SChannelTest, PeerClosingTheChannelIsAClosedConnection) {
  auto c = Client("implicit", "localhost");
  c->FullSSL = true;
  c->Sock().SSL().CertCAFile = CaFile();
  ASSERT_TRUE(c->Login()) << c->Sock().LastErrorDesc();
  c->Sock().SendString("QUIT\r\n");
  EXPECT_EQ(c->Sock().RecvString(kWait).substr(0, 3), "221");
  EXPECT_EQ(c->Sock().RecvString(kWait), "");
  if (c->Sock().SSL().LastError() == 0) {
    EXPECT_EQ(c->Sock().LastError(), 10054);
  } else {
    EXPECT_EQ(c->Sock().SSL().LastError(), 10054) << c->Sock().SSL().LastErrorDesc();
    EXPECT_EQ(c->Sock().LastError(), 10091);
  }
}

// Interrupt from another thread ends a handshake that waits for a silent
// server: cancelled, not failed, and the socket's blocking mode given back.
TEST_F(SChannelTest, InterruptEndsAHandshakeInProgress) {
  TTcpSocket sock;
  sock.ConnectionTimeout = kWait * 10;
  sock.Connect("127.0.0.1", Port("silent"));
  ASSERT_EQ(sock.LastError(), 0) << sock.LastErrorDesc();
  std::thread stopper([&sock] { sock.Interrupt(); });
  sock.SSLDoConnect();
  stopper.join();
  EXPECT_EQ(sock.LastError(), 10053) << sock.LastErrorDesc();
  EXPECT_EQ(sock.SSL().LastErrorKind(), TTlsErrorKind::Cancelled);
  EXPECT_FALSE(sock.SSL().SSLEnabled());
  EXPECT_FALSE(sock.NonBlockMode());
}

}  // namespace
}  // namespace kurno::smtp
