#pragma once
#include <openssl/types.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// A hostile SMTP peer for the client's tests: it accepts one connection on a
// loopback port the OS picks and runs a script written as code, so a test
// can do what no honest server does (inject bytes after STARTTLS, stall a
// handshake, dribble a byte at a time, flood a reply, stop reading, send a
// partial TLS record). Every wait of the peer is bounded by kPeerSafetyMs
// and by its destructor, so a test never hangs on it; a client that waits
// longer than its own time-out sees the peer close instead, which the tests
// tell apart from a time-out.
namespace kurno::test {

inline constexpr int kPeerSafetyMs = 4000;

struct ServerTls {
  std::string certFile;
  std::string keyFile;
  int minVersion = 0;  // TLS1_2_VERSION and so on; 0: the library's default
  int maxVersion = 0;
  std::string ciphers;       // TLS 1.2 list; empty: the library's default
  int securityLevel = -1;    // -1: the library's default
  std::string clientCaFile;  // when set, a client certificate is required
};

class PeerConnection {
 public:
  PeerConnection(int fd, const std::atomic<bool>& stop, std::mutex& lock,
                 std::vector<std::string>& received);
  ~PeerConnection();

  // One line without its CR LF, recorded; false when the client closed or
  // the wait ran out.
  bool ReadLine(std::string& line);
  std::string ReadLine();
  // Message data up to the lone ".", as received (dot-stuffed, CR LF).
  bool ReadData(std::string& data);
  void Send(std::string_view bytes);
  // Straight onto the TCP stream, under TLS too (a partial record, say).
  void SendRaw(std::string_view bytes);
  // The server side of a TLS handshake.
  bool StartTls(const ServerTls& tls);
  SSL* Ssl() const { return ssl_; }
  // Keeps the connection open without reading until the client closes it.
  void Hold();
  // Reads and records every line until the client closes it.
  void Drain();
  void Sleep(int ms);
  // Whether the client closed the connection (a read found its end).
  bool ClientClosed() const { return closed_; }

 private:
  // Waits for the handle (read or write) in slices, until ready, the
  // safety bound or the peer's stop; false when not ready.
  bool WaitFor(bool write);
  int RecvSome(char* buf, int len);

  int fd_;
  const std::atomic<bool>& stop_;
  std::mutex& lock_;
  std::vector<std::string>& received_;
  std::string pending_;
  SSL_CTX* ctx_ = nullptr;
  SSL* ssl_ = nullptr;
  bool closed_ = false;
};

class HostilePeer {
 public:
  using Script = std::function<void(PeerConnection&)>;
  // bindIp: a loopback address of the peer's choosing (127.0.0.8, say).
  // recvBuffer: a small socket receive buffer, so a peer that stops reading
  // fills it quickly (0: the system's).
  explicit HostilePeer(Script script, const std::string& bindIp = "127.0.0.1", int recvBuffer = 0);
  ~HostilePeer();
  HostilePeer(const HostilePeer&) = delete;
  HostilePeer& operator=(const HostilePeer&) = delete;

  int port() const { return port_; }
  bool listening() const { return listenFd_ >= 0 && port_ > 0; }
  // Waits for the script to end (it ends when the client closes, or at its
  // safety bound), then gives every line it read.
  std::vector<std::string> Finish();
  // Lines read so far.
  std::vector<std::string> received() const;

 private:
  void Run();

  Script script_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex lock_;
  std::vector<std::string> received_;
  std::thread thread_;
};

// True when a line starting with `prefix` was read.
bool AnyStartsWith(const std::vector<std::string>& lines, std::string_view prefix);

}  // namespace kurno::test
