// The SMTP client and its transport against hostile peers: STARTTLS
// injection, credentials without TLS, waits a peer tries to stretch, reply
// floods, command injection and SMTP smuggling, certificate host checks,
// the protocol floor, credentials in the monitor, long sends, client
// certificates and cancelling from another thread.
//
// Every client wait here is kWait. A peer that holds the client gives up
// after kPeerSafetyMs and closes: a client that waited past its own bound
// then reports a closed connection instead of a time-out, which the tests
// tell apart, so no assertion measures time.
#include "net/support/hostile_peer.h"

#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "mail/mime/codecs.h"
#include "mail/mime/mimelines.h"
#include "mail/net/iptext.h"
#include "mail/net/sockerrors.h"
#include "mail/smtp/smtpclient.h"
#include "net/support/test_pki.h"

namespace kurno::smtp {
namespace {

using net::TTlsErrorKind;
using test::HostilePeer;
using test::PeerConnection;
using test::ServerTls;

constexpr int kWait = 400;

// The message data the responder received last.
std::mutex& DataLock() {
  static std::mutex m;
  return m;
}
std::string& LastData() {
  static std::string d;
  return d;
}
const char* kUser = "alice";
const char* kPassword = "s3cret-pass";

// What the test SMTP responder does at each point of a dialogue.
struct Server {
  bool ehloRefused = false;  // 502 to EHLO, 250 to HELO
  bool offerStartTls = true;
  std::string startTlsReply = "220 ready\r\n";
  std::string authReply = "235 ok\r\n";
  std::string extraCaps;  // more "250-..." lines before the last one
  bool implicitTls = false;
  ServerTls tls;
};

// A small, honest SMTP responder over the peer's connection: it records
// every line (the tests look for what must never arrive) and stops when
// the client goes.
void Respond(PeerConnection& p, const Server& s) {
  if (s.implicitTls && !p.Ssl() && !p.StartTls(s.tls)) return;
  p.Send("220 mail.test ESMTP\r\n");
  bool inTls = s.implicitTls;
  std::string line;
  while (p.ReadLine(line)) {
    if (line.rfind("EHLO", 0) == 0) {
      if (s.ehloRefused) {
        p.Send("502 no EHLO\r\n");
        continue;
      }
      std::string caps = "250-mail.test\r\n" + s.extraCaps + "250-SIZE 100000\r\n250-8BITMIME\r\n";
      if (s.offerStartTls && !inTls) caps += "250-STARTTLS\r\n";
      p.Send(caps + "250 AUTH PLAIN LOGIN\r\n");
    } else if (line.rfind("HELO", 0) == 0) {
      p.Send("250 mail.test\r\n");
    } else if (line == "STARTTLS") {
      p.Send(s.startTlsReply);
      if (s.startTlsReply.rfind("220", 0) != 0) continue;
      if (!p.StartTls(s.tls)) return;
      inTls = true;
    } else if (line.rfind("AUTH PLAIN", 0) == 0) {
      p.Send(s.authReply);
    } else if (line == "AUTH LOGIN") {
      p.Send("334 VXNlcm5hbWU6\r\n");
      if (!p.ReadLine(line)) return;
      p.Send("334 UGFzc3dvcmQ6\r\n");
      if (!p.ReadLine(line)) return;
      p.Send(s.authReply);
    } else if (line == "DATA") {
      p.Send("354 go ahead\r\n");
      std::string data;
      if (!p.ReadData(data)) return;
      std::lock_guard<std::mutex> hold(DataLock());
      LastData() = data;
      p.Send("250 queued\r\n");
    } else if (line == "QUIT") {
      p.Send("221 bye\r\n");
      return;
    } else {
      p.Send("250 ok\r\n");
    }
  }
}

class HostilePeerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The system's TLS configuration lowered as far as it goes, before the
    // library first reads it: the program's own floor must hold by itself.
    conf_ = (std::filesystem::temp_directory_path() /
             ("kurno-openssl-" + std::to_string(::getpid()) + ".cnf"))
                .string();
    std::ofstream(conf_) << "openssl_conf = init\n[init]\nssl_conf = ssl\n[ssl]\n"
                            "system_default = sys\n[sys]\nMinProtocol = TLSv1\n"
                            "CipherString = DEFAULT:@SECLEVEL=0\n";
    ::setenv("OPENSSL_CONF", conf_.c_str(), 1);
    pki_ = std::make_unique<test::TestPki>();
    ASSERT_TRUE(pki_->ok());
    server_ =
        pki_->Issue("server", {"mail.test", {"DNS:localhost", "DNS:mail.test", "IP:127.0.0.1"}});
    ASSERT_FALSE(server_.certFile.empty());
  }
  static void TearDownTestSuite() {
    pki_.reset();
    std::filesystem::remove(conf_);
  }

  void SetUp() override { LastData().clear(); }

  static ServerTls Tls(const test::Credentials& c = server_) {
    ServerTls t;
    t.certFile = c.certFile;
    t.keyFile = c.keyFile;
    return t;
  }

  static std::unique_ptr<TSmtpClient> Client(int port, bool credentials = true) {
    auto c = std::make_unique<TSmtpClient>();
    c->TargetHost = "127.0.0.1";
    c->TargetPort = std::to_string(port);
    c->Timeout = kWait;
    c->SystemName = "client.test";
    c->Sock().SSL().CertCAFile = pki_->CaFile();
    if (credentials) {
      c->UserName = kUser;
      c->Password = kPassword;
    }
    return c;
  }

  static std::string DataReceived() {
    std::lock_guard<std::mutex> hold(DataLock());
    return LastData();
  }

  static std::unique_ptr<test::TestPki> pki_;
  static test::Credentials server_;
  static std::string conf_;
};

std::unique_ptr<test::TestPki> HostilePeerTest::pki_;
test::Credentials HostilePeerTest::server_;
std::string HostilePeerTest::conf_;

// Bytes the server sends after its 220 to STARTTLS, in the same packet,
// would be read as the protected EHLO reply: the session ends instead,
// before any AUTH.
TEST_F(HostilePeerTest, StartTlsResponseInjectionEndsTheSession) {
  HostilePeer peer([](PeerConnection& p) {
    Server s;
    s.startTlsReply = "220 ready\r\n250-injected\r\n250 INJECTED-CAP\r\n";
    s.tls = Tls();
    Respond(p, s);
  });
  auto c = Client(peer.port());
  c->AutoTLS = true;
  EXPECT_FALSE(c->Login());
  EXPECT_EQ(c->LastFailure(), TSmtpFailure::Security);
  EXPECT_EQ(c->ResultString(), kInjectionText);
  EXPECT_EQ(c->ResultCode(), 0);
  EXPECT_FALSE(c->Sock().SSL().SSLEnabled());
  // Nothing after STARTTLS: no EHLO and no AUTH.
  EXPECT_EQ(peer.Finish(), (std::vector<std::string>{"EHLO client.test", "STARTTLS"}));
}

// With TLS asked for, credentials go only inside TLS; without TLS asked
// for, plain AUTH, and Login is false whenever authentication failed.
TEST_F(HostilePeerTest, CredentialsOnlyInsideTlsWhenTlsWasAsked) {
  struct Case {
    const char* name;
    Server server;
    bool autoTls;
    bool trustServer;
    bool login;
    TSmtpFailure failure;
    const char* resultString;  // nullptr: not checked
    bool authSent;
  };
  Server noStartTls;
  noStartTls.offerStartTls = false;
  Server ehloRefused;
  ehloRefused.ehloRefused = true;
  Server startTlsRefused;
  startTlsRefused.startTlsReply = "454 TLS not available\r\n";
  Server honest;
  honest.tls = Tls();
  Server refusesAuth;
  refusesAuth.offerStartTls = false;
  refusesAuth.authReply = "535 5.7.8 bad credentials\r\n";
  const Case cases[] = {
      {"STARTTLS not offered", noStartTls, true, true, false, TSmtpFailure::Security,
       kNoStartTlsText, false},
      {"EHLO refused, HELO fallback", ehloRefused, true, true, false, TSmtpFailure::Security,
       kNoStartTlsText, false},
      {"STARTTLS refused by the server", startTlsRefused, true, true, false, TSmtpFailure::Reply,
       "454 TLS not available", false},
      {"upgrade fails: certificate not trusted", honest, true, false, false,
       TSmtpFailure::Connection, nullptr, false},
      {"upgrade succeeds: AUTH inside TLS", honest, true, true, true, TSmtpFailure::None, nullptr,
       true},
      {"no TLS asked: plain AUTH refused", refusesAuth, false, true, false, TSmtpFailure::Reply,
       "535 5.7.8 bad credentials", true},
      {"no TLS asked: plain AUTH accepted", noStartTls, false, true, true, TSmtpFailure::None,
       nullptr, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    HostilePeer peer([&](PeerConnection& p) { Respond(p, k.server); });
    auto c = Client(peer.port());
    c->AutoTLS = k.autoTls;
    if (!k.trustServer) c->Sock().SSL().CertCAFile.clear();
    EXPECT_EQ(c->Login(), k.login);
    EXPECT_EQ(c->AuthDone(), k.login);
    EXPECT_EQ(c->LastFailure(), k.failure);
    if (k.resultString) {
      EXPECT_EQ(c->ResultString(), k.resultString);
    }
    c->Sock().AbortSocket();
    EXPECT_EQ(test::AnyStartsWith(peer.Finish(), "AUTH"), k.authSent);
  }
}

// Every wait ends within the client's bound: a TLS read that finds only
// a session ticket or part of a record, a handshake the server never
// finishes (ConnectionTimeout 0), a server that dribbles a byte at a time,
// and a server that stops reading during DATA.
TEST_F(HostilePeerTest, EveryWaitEnds) {
  struct Case {
    const char* name;
    std::function<void(PeerConnection&)> script;
    std::function<bool(TSmtpClient&)> act;
  };
  auto afterEhloInTls = [](std::function<void(PeerConnection&)> then) {
    return [then](PeerConnection& p) {
      if (!p.StartTls(Tls())) return;
      p.Send("220 mail.test ESMTP\r\n");
      if (p.ReadLine().rfind("EHLO", 0) != 0) return;
      then(p);
    };
  };
  auto fullSsl = [](TSmtpClient& c) {
    c.FullSSL = true;
    return c.Login();
  };
  // 32 MiB of message in 1 MiB of memory: the list shares its blocks.
  mime::TMimeLines mebibyte;
  for (int i = 0; i < 64; ++i) mebibyte.Add(std::string(16 * 1024 - 2, 'x'));
  mime::TMimeLines message;
  for (int i = 0; i < 32; ++i) message.AddLines(mebibyte);
  const Case cases[] = {
      {"TLS 1.3 session ticket, then silence", afterEhloInTls([](PeerConnection& p) {
         SSL_new_session_ticket(p.Ssl());
         SSL_do_handshake(p.Ssl());
         p.Hold();
       }),
       fullSsl},
      {"part of a TLS record, then silence", afterEhloInTls([](PeerConnection& p) {
         p.SendRaw(std::string("\x17\x03\x03\x00\x40\x01\x02", 7));
         p.Hold();
       }),
       fullSsl},
      {"STARTTLS accepted, handshake never answered",
       [](PeerConnection& p) {
         p.Send("220 mail.test ESMTP\r\n");
         p.ReadLine();
         p.Send("250-mail.test\r\n250 STARTTLS\r\n");
         p.ReadLine();
         p.Send("220 go ahead\r\n");
         p.Hold();
       },
       [](TSmtpClient& c) {
         c.AutoTLS = true;
         c.Sock().ConnectionTimeout = 0;
         return c.Login();
       }},
      {"greeting one byte every 40 ms",
       [](PeerConnection& p) {
         const std::string greeting = "220 " + std::string(90, 's') + "\r\n";
         for (char ch : greeting) {
           p.SendRaw(std::string(1, ch));
           p.Sleep(40);
         }
         // An honest server from here on: a client that let the dribble
         // renew its wait would log in.
         p.ReadLine();
         p.Send("250 mail.test\r\n");
         p.Drain();
       },
       [](TSmtpClient& c) { return c.Login(); }},
      {"server stops reading during DATA",
       [](PeerConnection& p) {
         p.Send("220 mail.test ESMTP\r\n");
         p.ReadLine();
         p.Send("250 mail.test\r\n");
         p.ReadLine();
         p.Send("354 go ahead\r\n");
         p.Hold();
       },
       [&](TSmtpClient& c) {
         c.Sock().SetDelayedOption({net::SOT_SendBuff, true, 4096});
         c.Sock().NonblockSendTimeout = kWait;
         if (!c.Login()) return true;  // reported below: the login must succeed
         const bool sent = c.MailData(message);
         // The send itself was cut, not the wait for the reply after it.
         EXPECT_LT(c.Sock().SendCounter(), static_cast<int64_t>(message.TextSize()));
         return sent;
       }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    HostilePeer peer(k.script, "127.0.0.1", 4096);
    auto c = Client(peer.port(), false);
    EXPECT_FALSE(k.act(*c));
    EXPECT_EQ(c->Sock().LastError(), net::WSAETIMEDOUT) << c->Sock().LastErrorDesc();
    EXPECT_EQ(c->LastFailure(), TSmtpFailure::Timeout);
  }
}

// A reply is capped in lines and bytes; the per-line limit counts the
// line, not the packet that brought many short lines.
TEST_F(HostilePeerTest, RepliesAreBounded) {
  struct Case {
    const char* name;
    std::string ehloReply;
    bool login;
    size_t capabilities;  // when the login succeeds
  };
  std::string manyLines;
  for (int i = 0; i < 2000; ++i) manyLines += "250-xx\r\n";
  manyLines += "250 end\r\n";
  std::string manyBytes;
  for (int i = 0; i < 900; ++i) manyBytes += "250-" + std::string(1700, 'b') + "\r\n";
  manyBytes += "250 end\r\n";
  std::string bigPacket = "250-mail.test\r\n";
  for (int i = 0; i < 980; ++i) bigPacket += "250-CAP" + std::string(70, 'c') + "\r\n";
  bigPacket += "250 SIZE 1000\r\n";
  const Case cases[] = {
      {"2,000 continuation lines", manyLines, false, 0},
      {"1.5 MiB in 900 lines", manyBytes, false, 0},
      {"980 short lines in one 75 KiB packet", bigPacket, true, 981},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    HostilePeer peer([&](PeerConnection& p) {
      p.Send("220 mail.test ESMTP\r\n");
      p.ReadLine();
      p.SendRaw(k.ehloReply);
      p.Drain();
    });
    auto c = Client(peer.port(), false);
    EXPECT_EQ(c->Login(), k.login);
    if (k.login) {
      EXPECT_EQ(c->ESMTPcap().size(), k.capabilities);
      EXPECT_EQ(c->MaxSize(), 1000);
    } else {
      EXPECT_EQ(c->LastFailure(), TSmtpFailure::ReplyTooLong);
      EXPECT_EQ(c->ResultString(), kReplyTooLongText);
      EXPECT_LE(c->FullResult().size(), kMaxReplyLines);
      EXPECT_EQ(c->Sock().Socket(), net::os::kInvalidHandle);  // the session is over
    }
  }
}

// Arguments holding CR, LF or NUL are refused: false, a clear text,
// nothing sent.
TEST_F(HostilePeerTest, CommandArgumentsWithLineBreaksAreRefused) {
  struct Case {
    const char* name;
    std::function<bool(TSmtpClient&)> act;
    const char* what;
  };
  const std::string nul("a\0b@x.test", 10);
  const Case cases[] = {
      {"MAIL FROM with CR LF",
       [](TSmtpClient& c) { return c.MailFrom("a@x.test>\r\nRCPT TO:<victim@y.test", 0); },
       "O remetente"},
      {"RCPT TO with LF", [](TSmtpClient& c) { return c.MailTo("b@y.test>\nDATA"); },
       "O destinatário"},
      {"RCPT TO with NUL", [&](TSmtpClient& c) { return c.MailTo(nul); }, "O destinatário"},
      {"VRFY with CR", [](TSmtpClient& c) { return c.Verify("bob\rRSET"); }, "O argumento de VRFY"},
      {"ETRN with LF", [](TSmtpClient& c) { return c.Etrn("x.test\nQUIT"); },
       "O argumento de ETRN"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    HostilePeer peer([](PeerConnection& p) { Respond(p, Server{}); });
    auto c = Client(peer.port(), false);
    ASSERT_TRUE(c->Login());
    EXPECT_FALSE(k.act(*c));
    EXPECT_EQ(c->LastFailure(), TSmtpFailure::InvalidInput);
    EXPECT_EQ(c->ResultString(), std::string(k.what) + " contém CR, LF ou NUL; nada foi enviado");
    c->Sock().AbortSocket();
    EXPECT_EQ(peer.Finish(), std::vector<std::string>{"EHLO client.test"});
  }
  // Refused before connecting: the peer sees no connection at all.
  const std::pair<const char*, std::function<void(TSmtpClient&)>> logins[] = {
      {"O nome do sistema (SystemName)", [](TSmtpClient& c) { c.SystemName = "me\r\nMAIL"; }},
      {"O nome do usuário", [](TSmtpClient& c) { c.UserName = "al\nice"; }},
  };
  for (const auto& [what, spoil] : logins) {
    SCOPED_TRACE(what);
    HostilePeer peer([](PeerConnection& p) { Respond(p, Server{}); });
    auto c = Client(peer.port());
    spoil(*c);
    EXPECT_FALSE(c->Login());
    EXPECT_EQ(c->LastFailure(), TSmtpFailure::InvalidInput);
    EXPECT_EQ(c->ResultString(), std::string(what) + " contém CR, LF ou NUL; nada foi enviado");
    EXPECT_TRUE(peer.received().empty());
  }
}

// SMTP smuggling: an item holding line breaks is split into lines
// before dot-stuffing, so it can never end the data; no bare LF or CR
// reaches the wire. The composer's line list goes out the same way.
TEST_F(HostilePeerTest, MessageLinesCannotEndTheData) {
  const std::vector<std::string> items = {
      "Subject: x", "",       "hello\r\n.\r\nMAIL FROM:<spoof@x>", "bare\nLF", "lone\rCR",
      ".lead",      "end\r\n"};
  const std::string expected =
      "Subject: x\r\n\r\nhello\r\n..\r\nMAIL FROM:<spoof@x>\r\nbare\r\nLF\r\nlone\r\nCR\r\n"
      "..lead\r\nend\r\n";
  mime::TMimeLines lines;
  for (const auto& i : items) lines.Add(i);
  const std::pair<const char*, std::function<bool(TSmtpClient&)>> senders[] = {
      {"list of strings", [&](TSmtpClient& c) { return c.MailData(items); }},
      {"composer's line list", [&](TSmtpClient& c) { return c.MailData(lines); }},
  };
  for (const auto& [name, send] : senders) {
    SCOPED_TRACE(name);
    LastData().clear();
    HostilePeer peer([](PeerConnection& p) { Respond(p, Server{}); });
    auto c = Client(peer.port(), false);
    ASSERT_TRUE(c->Login());
    ASSERT_TRUE(c->MailFrom("a@x.test", 0));
    EXPECT_TRUE(send(*c));
    EXPECT_TRUE(c->Logout());
    const auto received = peer.Finish();
    EXPECT_EQ(DataReceived(), expected);
    EXPECT_FALSE(test::AnyStartsWith(received, "MAIL FROM:<spoof"));
  }
}

// BODY=8BITMIME is declared for 8-bit content to a server that offers
// 8BITMIME, and only then.
TEST_F(HostilePeerTest, EightBitBodyIsDeclared) {
  const std::vector<std::string> plain = {"Subject: x", "", "ascii"};
  const std::vector<std::string> eight = {"Subject: x", "", "ol\xc3\xa1"};
  EXPECT_FALSE(TSmtpClient::HasEightBit(plain));
  EXPECT_TRUE(TSmtpClient::HasEightBit(eight));
  mime::TMimeLines lines;
  for (const auto& l : eight) lines.Add(l);
  EXPECT_TRUE(TSmtpClient::HasEightBit(lines));

  struct Case {
    const char* name;
    bool offer;
    bool eightBit;
    const char* command;
  };
  const Case cases[] = {
      {"8-bit, offered", true, true, "MAIL FROM:<a@x.test> BODY=8BITMIME"},
      {"8-bit, not offered", false, true, "MAIL FROM:<a@x.test>"},
      {"7-bit, offered", true, false, "MAIL FROM:<a@x.test>"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    HostilePeer peer([&](PeerConnection& p) {
      p.Send("220 mail.test ESMTP\r\n");
      p.ReadLine();
      p.Send(k.offer ? "250-mail.test\r\n250 8BITMIME\r\n" : "250 mail.test\r\n");
      p.ReadLine();
      p.Send("250 ok\r\n");
      p.Drain();
    });
    auto c = Client(peer.port(), false);
    ASSERT_TRUE(c->Login());
    EXPECT_TRUE(c->MailFrom("a@x.test", 0, k.eightBit));
    c->Sock().AbortSocket();
    EXPECT_EQ(peer.Finish().back(), k.command);
  }
}

// The certificate's name or address check cannot be side-stepped.
TEST_F(HostilePeerTest, HostChecksCannotBeSideStepped) {
  struct Case {
    const char* name;
    test::CertRequest cert;
    const char* bindIp;
    const char* host;  // connected to
    const char* sni;   // SNIHost, or nullptr
    bool accepted;
  };
  const Case cases[] = {
      {"common name only, no subjectAltName",
       {"localhost", {}},
       "127.0.0.1",
       "localhost",
       nullptr,
       false},
      {"partial wildcard",
       {"w", {"DNS:w*.example.test"}},
       "127.0.0.1",
       "127.0.0.1",
       "www.example.test",
       false},
      {"whole-label wildcard",
       {"w", {"DNS:*.example.test"}},
       "127.0.0.1",
       "127.0.0.1",
       "mail.example.test",
       true},
      {"zone-qualified IPv6 literal",
       {"other", {"DNS:other.test"}},
       "127.0.0.1",
       "127.0.0.1",
       "fe80::1%lo",
       false},
      {"octal literal, certificate for its decimal reading",
       {"x", {"IP:127.0.0.10"}},
       "127.0.0.8",
       "127.0.0.010",
       nullptr,
       false},
      {"octal literal, certificate for the address connected to",
       {"x", {"IP:127.0.0.8"}},
       "127.0.0.8",
       "127.0.0.010",
       nullptr,
       true},
  };
  int n = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const auto cred = pki_->Issue("host" + std::to_string(n++), k.cert);
    Server s;
    s.implicitTls = true;
    s.tls = Tls(cred);
    HostilePeer peer([&](PeerConnection& p) { Respond(p, s); }, k.bindIp);
    ASSERT_TRUE(peer.listening());
    auto c = Client(peer.port());
    c->TargetHost = k.host;
    c->FullSSL = true;
    if (k.sni) c->Sock().SSL().SNIHost = k.sni;
    EXPECT_EQ(c->Login(), k.accepted) << c->Sock().LastErrorDesc();
    c->Sock().AbortSocket();
    EXPECT_EQ(test::AnyStartsWith(peer.Finish(), "AUTH"), k.accepted);
  }
}

TEST(AddressLiteralForCertificates, WhatTheResolverReadsAsAnAddress) {
  struct Case {
    const char* host;
    bool address;
  };
  const Case cases[] = {
      {"127.0.0.1", true},      {"127.0.0.010", true}, {"2130706433", true},
      {"0x7f.1", true},         {"::1", true},         {"fe80::1%lo", true},
      {"mail.example", false},  {"localhost", false},  {"cafe", false},
      {"1.2.3.example", false}, {"", false},           {"mail.test.", false},
  };
  for (const auto& k : cases) EXPECT_EQ(net::LooksLikeAddress(k.host), k.address) << k.host;
}

// TLS 1.2 is the program's floor and forward secrecy its default,
// whatever the system's library configuration says.
TEST_F(HostilePeerTest, ProtocolFloorAndForwardSecrecy) {
  const auto rsa = pki_->Issue("rsa", {"localhost", {"IP:127.0.0.1"}, true});
  struct Case {
    const char* name;
    ServerTls tls;
    std::function<void(net::TCustomTls&)> client;
    bool accepted;
  };
  ServerTls tls11 = Tls();
  tls11.minVersion = TLS1_VERSION;
  tls11.maxVersion = TLS1_1_VERSION;
  tls11.securityLevel = 0;
  tls11.ciphers = "DEFAULT:@SECLEVEL=0";
  ServerTls rsaKeyExchange = Tls(rsa);
  rsaKeyExchange.maxVersion = TLS1_2_VERSION;
  rsaKeyExchange.ciphers = "AES128-GCM-SHA256";
  ServerTls tls12 = Tls();
  tls12.maxVersion = TLS1_2_VERSION;
  const Case cases[] = {
      {"TLS 1.1 server", tls11, nullptr, false},
      {"TLS 1.1 server, client's security level lowered too", tls11,
       [](net::TCustomTls& t) { t.Ciphers = "DEFAULT:@SECLEVEL=0"; }, false},
      // The peer does speak TLS 1.1: the refusals above are the floor's.
      {"TLS 1.1 server, client opted in", tls11,
       [](net::TCustomTls& t) {
         t.SSLType = net::LT_TLSv1_1;
         t.AllowLegacyProtocols = true;
       },
       true},
      {"TLS 1.2 without forward secrecy", rsaKeyExchange, nullptr, false},
      {"TLS 1.2 with ECDHE", tls12, nullptr, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Server s;
    s.implicitTls = true;
    s.tls = k.tls;
    HostilePeer peer([&](PeerConnection& p) { Respond(p, s); });
    auto c = Client(peer.port(), false);
    c->FullSSL = true;
    if (k.client) k.client(c->Sock().SSL());
    EXPECT_EQ(c->Login(), k.accepted) << c->Sock().LastErrorDesc();
  }
  // Asking for an old version is refused before any handshake without the
  // explicit opt-in.
  HostilePeer peer([&](PeerConnection& p) { p.StartTls(tls11); });
  auto c = Client(peer.port(), false);
  c->FullSSL = true;
  c->Sock().SSL().SSLType = net::LT_TLSv1_1;
  EXPECT_FALSE(c->Login());
  EXPECT_EQ(c->Sock().SSL().LastErrorKind(), TTlsErrorKind::Setting);
  EXPECT_NE(c->Sock().LastErrorDesc().find("AllowLegacyProtocols"), std::string::npos);
}

// The monitor sees the AUTH commands with the credentials masked; the
// server gets them whole.
TEST_F(HostilePeerTest, MonitorNeverSeesCredentials) {
  const std::string token = mime::Base64Encode(std::string("\0alice\0s3cret-pass", 18));
  struct Case {
    const char* name;
    const char* caps;
    std::vector<std::string> shown;  // the monitor's lines from AUTH on
    std::vector<std::string> sent;   // the server's
  };
  const Case cases[] = {
      {"PLAIN", "250 AUTH PLAIN\r\n", {"AUTH PLAIN ****"}, {"AUTH PLAIN " + token}},
      {"LOGIN",
       "250 AUTH LOGIN\r\n",
       {"AUTH LOGIN", "****", "****"},
       {"AUTH LOGIN", mime::Base64Encode(kUser), mime::Base64Encode(kPassword)}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    HostilePeer peer([&](PeerConnection& p) {
      p.Send("220 mail.test ESMTP\r\n");
      p.ReadLine();
      p.Send(std::string("250-mail.test\r\n") + k.caps);
      std::string line;
      while (p.ReadLine(line)) {
        if (line == "AUTH LOGIN") {
          p.Send("334 VXNlcm5hbWU6\r\n");
        } else if (line == mime::Base64Encode(kUser)) {
          p.Send("334 UGFzc3dvcmQ6\r\n");
        } else {
          p.Send("235 ok\r\n");
        }
      }
    });
    auto c = Client(peer.port());
    std::vector<std::string> shown;
    c->Sock().OnMonitor = [&](net::TBaseSocket*, bool writing, const void* buf, int len) {
      if (!writing) return;
      std::string s(static_cast<const char*>(buf), static_cast<size_t>(len));
      if (s.size() >= 2) s.resize(s.size() - 2);
      if (s.rfind("EHLO", 0) != 0) shown.push_back(s);
    };
    c->Login();
    EXPECT_EQ(shown, k.shown);
    c->Sock().AbortSocket();
    auto received = peer.Finish();
    received.erase(received.begin());  // EHLO
    EXPECT_EQ(received, k.sent);
  }
}

// A send longer than an int goes out whole, and the counters are
// 64-bit. The 2 GiB buffer is untouched anonymous memory (the kernel's
// shared zero page), so the test costs time, not memory.
TEST(LongSend, MoreThanAnIntGoesOutWhole) {
  const size_t size = static_cast<size_t>(INT_MAX) + 4097;
  void* mem = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mem == MAP_FAILED) GTEST_SKIP() << "no address space for 2 GiB";
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  size_t drained = 0;
  std::thread reader([&] {
    std::vector<char> buf(1 << 20);
    ssize_t n;
    while ((n = ::read(fds[1], buf.data(), buf.size())) > 0) drained += static_cast<size_t>(n);
  });
  {
    net::TTcpSocket sock;
    sock.SetSocket(fds[0]);
    sock.SendString(std::string_view(static_cast<const char*>(mem), size));
    EXPECT_EQ(sock.LastError(), 0);
    EXPECT_EQ(sock.SendCounter(), static_cast<int64_t>(size));
    ::shutdown(fds[0], SHUT_WR);
    reader.join();
  }
  ::close(fds[1]);
  ::munmap(mem, size);
  EXPECT_EQ(drained, size);
}

// Client certificates are loaded as set (files, encrypted key, PKCS#12) or
// refused with a clear error: a setting is never dropped silently.
TEST_F(HostilePeerTest, ClientCertificatesAreUsedOrRefused) {
  const auto client = pki_->Issue("client", {"alice", {"DNS:alice.test"}});
  const std::string encrypted = pki_->EncryptedKey("client", client, "key-pass");
  const std::string p12 = pki_->Pkcs12("client", client, "p12-pass");
  ASSERT_FALSE(encrypted.empty());
  ASSERT_FALSE(p12.empty());
  struct Case {
    const char* name;
    std::function<void(net::TCustomTls&)> set;
    bool accepted;
    const char* error;  // part of the refusal's text
  };
  const Case cases[] = {
      {"certificate and key files",
       [&](net::TCustomTls& t) {
         t.CertificateFile = client.certFile;
         t.PrivateKeyFile = client.keyFile;
       },
       true, nullptr},
      {"encrypted key with its password",
       [&](net::TCustomTls& t) {
         t.CertificateFile = client.certFile;
         t.PrivateKeyFile = encrypted;
         t.KeyPassword = "key-pass";
       },
       true, nullptr},
      {"PKCS#12 file with its password",
       [&](net::TCustomTls& t) {
         t.PFXfile = p12;
         t.KeyPassword = "p12-pass";
       },
       true, nullptr},
      {"encrypted key, wrong password",
       [&](net::TCustomTls& t) {
         t.CertificateFile = client.certFile;
         t.PrivateKeyFile = encrypted;
         t.KeyPassword = "wrong";
       },
       false, "cannot be loaded (or its password is wrong)"},
      {"PKCS#12, wrong password",
       [&](net::TCustomTls& t) {
         t.PFXfile = p12;
         t.KeyPassword = "wrong";
       },
       false, "The PKCS#12 file"},
      {"certificate without its key",
       [&](net::TCustomTls& t) { t.CertificateFile = client.certFile; }, false,
       "A client certificate is set without its private key"},
      {"missing certificate file",
       [&](net::TCustomTls& t) {
         t.CertificateFile = pki_->Dir() + "/none.pem";
         t.PrivateKeyFile = client.keyFile;
       },
       false, "cannot be loaded"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    std::string seen;
    HostilePeer peer([&](PeerConnection& p) {
      ServerTls t = Tls();
      t.clientCaFile = pki_->CaFile();
      if (!p.StartTls(t)) return;
      X509* cert = SSL_get1_peer_certificate(p.Ssl());
      if (cert) {
        char cn[64] = {};
        X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, cn, sizeof cn);
        seen = cn;
        X509_free(cert);
      }
      Server s;
      s.implicitTls = true;
      Respond(p, s);
    });
    auto c = Client(peer.port(), false);
    c->FullSSL = true;
    k.set(c->Sock().SSL());
    const bool ok = c->Login();
    c->Sock().AbortSocket();
    peer.Finish();
    EXPECT_EQ(ok, k.accepted) << c->Sock().LastErrorDesc();
    if (k.accepted) {
      EXPECT_EQ(seen, "alice");
    } else {
      EXPECT_EQ(c->Sock().SSL().LastErrorKind(), TTlsErrorKind::Setting);
      EXPECT_NE(c->Sock().LastErrorDesc().find(k.error), std::string::npos)
          << c->Sock().LastErrorDesc();
    }
  }
}

// A cancel from another thread reaches a wait in progress at once: without
// it the client would wait for its 60-second Timeout, and the peer closes
// after kPeerSafetyMs, which would read as a closed connection.
TEST_F(HostilePeerTest, CancelFromAnotherThreadEndsAWaitInProgress) {
  struct Case {
    const char* name;
    std::function<void(PeerConnection&, std::atomic<bool>&)> script;
    std::function<bool(TSmtpClient&)> act;
  };
  mime::TMimeLines mebibyte;
  for (int i = 0; i < 64; ++i) mebibyte.Add(std::string(16 * 1024 - 2, 'y'));
  mime::TMimeLines message;
  for (int i = 0; i < 32; ++i) message.AddLines(mebibyte);
  const Case cases[] = {
      {"stalled reply",
       [](PeerConnection& p, std::atomic<bool>& waiting) {
         p.Send("220 mail.test ESMTP\r\n");
         p.ReadLine();
         waiting = true;
         p.Hold();
       },
       [](TSmtpClient& c) { return c.Login(); }},
      {"stalled TLS read",
       [](PeerConnection& p, std::atomic<bool>& waiting) {
         if (!p.StartTls(Tls())) return;
         p.Send("220 mail.test ESMTP\r\n");
         p.ReadLine();
         waiting = true;
         p.Hold();
       },
       [](TSmtpClient& c) {
         c.FullSSL = true;
         return c.Login();
       }},
      {"send blocked during DATA",
       [](PeerConnection& p, std::atomic<bool>& waiting) {
         p.Send("220 mail.test ESMTP\r\n");
         p.ReadLine();
         p.Send("250 mail.test\r\n");
         p.ReadLine();
         p.Send("354 go ahead\r\n");
         p.Sleep(300);
         waiting = true;
         p.Hold();
       },
       [&](TSmtpClient& c) {
         c.Sock().SetDelayedOption({net::SOT_SendBuff, true, 4096});
         if (!c.Login()) return true;
         const bool sent = c.MailData(message);
         // Cut short: the rest of the message and its final dot never left.
         EXPECT_LT(c.Sock().SendCounter(), static_cast<int64_t>(message.TextSize()));
         return sent;
       }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    std::atomic<bool> waiting{false};
    HostilePeer peer([&](PeerConnection& p) { k.script(p, waiting); }, "127.0.0.1", 4096);
    auto c = Client(peer.port(), false);
    c->Timeout = 60000;
    c->Sock().NonblockSendTimeout = 60000;
    std::thread canceller([&] {
      while (!waiting) std::this_thread::yield();
      c->Cancel();
    });
    EXPECT_FALSE(k.act(*c));
    canceller.join();
    EXPECT_EQ(c->LastFailure(), TSmtpFailure::Cancelled);
    EXPECT_EQ(c->ResultString(), kCancelledText);
    EXPECT_EQ(c->ResultCode(), 0);
    EXPECT_EQ(c->Sock().Socket(), net::os::kInvalidHandle);
    EXPECT_FALSE(c->Sock().SSL().SSLEnabled());  // no channel left on a closed handle
    // Sticky until reset: the next operation fails at once, sending nothing.
    EXPECT_FALSE(c->NoOp());
    EXPECT_EQ(c->LastFailure(), TSmtpFailure::Cancelled);
    c->ResetCancel();
    EXPECT_FALSE(c->CancelRequested());
  }
}

}  // namespace
}  // namespace kurno::smtp
