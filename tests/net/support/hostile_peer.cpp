/*
 * Runs a one-connection test peer on its own thread: HostilePeer binds a loopback listener, and
 * its thread accepts a single client and hands it, wrapped in a non-blocking PeerConnection, to
 * the test's script. The connection borrows the peer's stop flag, mutex and received-lines vector
 * by reference, so lines the script reads show up through received() while it runs, and the peer's
 * destructor ends any wait of the script within one poll slice. Reads go through RecvSome, which
 * switches from plain recv to SSL_read once StartTls has succeeded, and every wait is a loop of
 * short polls bounded by kPeerSafetyMs.
 */
#include "net/support/hostile_peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace kurno::test {
namespace {

// Length of each poll, and so the longest delay before a set stop flag is noticed.
constexpr int kSliceMs = 10;

using SteadyClock = std::chrono::steady_clock;

int ElapsedMs(SteadyClock::time_point since) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - since).count());
}

}  // namespace

bool AnyStartsWith(const std::vector<std::string>& lines, std::string_view prefix) {
  for (const auto& l : lines) {
    // substr clamps to a shorter line, which then compares unequal; an empty prefix matches any
    // line, and an empty list gives false.
    if (std::string_view(l).substr(0, prefix.size()) == prefix) return true;
  }
  return false;
}

// Non-blocking, so every recv, send and OpenSSL call returns at once and all waiting happens in
// WaitFor, where the stop flag and the safety bound are checked.
PeerConnection::PeerConnection(int fd, const std::atomic<bool>& stop, std::mutex& lock,
                               std::vector<std::string>& received)
    : fd_(fd), stop_(stop), lock_(lock), received_(received) {
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL, 0) | O_NONBLOCK);
}

// The SSL object is freed before its context; no TLS close alert is sent, the socket is simply
// closed.
PeerConnection::~PeerConnection() {
  if (ssl_) SSL_free(ssl_);
  if (ctx_) SSL_CTX_free(ctx_);
  ::close(fd_);
}

bool PeerConnection::WaitFor(bool write) {
  const auto start = SteadyClock::now();
  while (ElapsedMs(start) < kPeerSafetyMs) {
    pollfd p{fd_, static_cast<short>(write ? POLLOUT : POLLIN), 0};
    // Any poll result above zero counts as ready, error and hang-up events included, so the
    // caller's next read or write reports them.
    if (::poll(&p, 1, kSliceMs) > 0) return true;
    if (stop_) return false;
  }
  return false;
}

// Gives the byte count, 0 when the client ended the stream or a read failed outright, and -1 when
// the wait ran out or the peer was stopped.
int PeerConnection::RecvSome(char* buf, int len) {
  while (true) {
    if (ssl_) {
      const int r = SSL_read(ssl_, buf, len);
      if (r > 0) return r;
      const int err = SSL_get_error(ssl_, r);
      if (err != SSL_ERROR_WANT_READ && err != SSL_ERROR_WANT_WRITE) return 0;
      // Under TLS a read can need a write first, so the wait follows the direction OpenSSL asks
      // for.
      if (!WaitFor(err == SSL_ERROR_WANT_WRITE)) return -1;
    } else {
      const ssize_t r = ::recv(fd_, buf, static_cast<size_t>(len), 0);
      if (r >= 0) return static_cast<int>(r);
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return 0;
      if (!WaitFor(false)) return -1;
    }
  }
}

bool PeerConnection::ReadLine(std::string& line) {
  while (true) {
    const size_t end = pending_.find("\r\n");
    if (end != std::string::npos) {
      line = pending_.substr(0, end);
      pending_.erase(0, end + 2);
      std::lock_guard<std::mutex> hold(lock_);
      received_.push_back(line);
      return true;
    }
    char buf[4096];
    const int n = RecvSome(buf, sizeof buf);
    // Only a 0 marks the client as gone; a -1 leaves closed_ unset, so ClientClosed tells an end
    // of stream from a wait that ran out.
    if (n == 0) closed_ = true;
    if (n <= 0) return false;
    pending_.append(buf, static_cast<size_t>(n));
  }
}

std::string PeerConnection::ReadLine() {
  std::string line;
  return ReadLine(line) ? line : std::string();
}

bool PeerConnection::ReadData(std::string& data) {
  while (true) {
    const size_t end = pending_.find("\r\n.\r\n");
    if (end != std::string::npos) {
      // The data keeps the CR LF of its last line: for "a\r\nb\r\n.\r\n" end is 4, data is
      // "a\r\nb\r\n" and nine bytes leave the buffer.
      data = pending_.substr(0, end + 2);
      pending_.erase(0, end + 5);
      return true;
    }
    // An empty message is recognised when the buffer holds exactly the terminating line and
    // nothing after it.
    if (pending_ == ".\r\n") {
      data.clear();
      pending_.clear();
      return true;
    }
    char buf[16384];
    const int n = RecvSome(buf, sizeof buf);
    if (n == 0) closed_ = true;
    if (n <= 0) return false;
    pending_.append(buf, static_cast<size_t>(n));
  }
}

void PeerConnection::Send(std::string_view bytes) {
  if (!ssl_) {
    SendRaw(bytes);
    return;
  }
  while (!bytes.empty()) {
    const int r = SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()));
    if (r > 0) {
      bytes.remove_prefix(static_cast<size_t>(r));
      continue;
    }
    const int err = SSL_get_error(ssl_, r);
    // A hard TLS error or a wait that runs out drops the remaining bytes without telling the
    // caller.
    if (err != SSL_ERROR_WANT_READ && err != SSL_ERROR_WANT_WRITE) return;
    if (!WaitFor(err == SSL_ERROR_WANT_WRITE)) return;
  }
}

void PeerConnection::SendRaw(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed client into an EPIPE error instead of a signal that
    // would end the test process.
    const ssize_t r = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (r > 0) {
      bytes.remove_prefix(static_cast<size_t>(r));
      continue;
    }
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      if (!WaitFor(true)) return;
      continue;
    }
    return;
  }
}

bool PeerConnection::StartTls(const ServerTls& tls) {
  ctx_ = SSL_CTX_new(TLS_server_method());
  if (!ctx_) return false;
  // Set before the certificate is loaded, so the level also decides whether that certificate is
  // accepted.
  if (tls.securityLevel >= 0) SSL_CTX_set_security_level(ctx_, tls.securityLevel);
  if (tls.minVersion) SSL_CTX_set_min_proto_version(ctx_, tls.minVersion);
  if (tls.maxVersion) SSL_CTX_set_max_proto_version(ctx_, tls.maxVersion);
  if (!tls.ciphers.empty()) SSL_CTX_set_cipher_list(ctx_, tls.ciphers.c_str());
  if (SSL_CTX_use_certificate_chain_file(ctx_, tls.certFile.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx_, tls.keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
    return false;
  }
  if (!tls.clientCaFile.empty()) {
    SSL_CTX_load_verify_locations(ctx_, tls.clientCaFile.c_str(), nullptr);
    // With a CA file the handshake fails unless the client presents a certificate that verifies
    // against it.
    SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
  }
  ssl_ = SSL_new(ctx_);
  SSL_set_fd(ssl_, fd_);
  // What the client sent in plain text before the handshake stays behind.
  pending_.clear();
  while (true) {
    // Errors left on this thread's OpenSSL queue would make SSL_get_error misreport the result of
    // this accept.
    ERR_clear_error();
    const int r = SSL_accept(ssl_);
    if (r == 1) return true;
    const int err = SSL_get_error(ssl_, r);
    if (err != SSL_ERROR_WANT_READ && err != SSL_ERROR_WANT_WRITE) return false;
    if (!WaitFor(err == SSL_ERROR_WANT_WRITE)) return false;
  }
}

void PeerConnection::Hold() {
  const auto start = SteadyClock::now();
  // Nothing is read here, so the client's bytes stay queued; only the stop flag, the safety bound
  // or a hang-up ends the hold.
  while (!stop_ && ElapsedMs(start) < kPeerSafetyMs) {
    pollfd p{fd_, POLLRDHUP, 0};
    if (::poll(&p, 1, kSliceMs) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) {
      closed_ = true;
      return;
    }
  }
}

void PeerConnection::Drain() {
  std::string line;
  while (ReadLine(line)) {
  }
}

// Sleeps in slices of at most kSliceMs so a stopped peer wakes early; for ms of 3 each poll lasts
// 3 ms.
void PeerConnection::Sleep(int ms) {
  const auto start = SteadyClock::now();
  while (!stop_ && ElapsedMs(start) < ms) {
    ::poll(nullptr, 0, std::min(kSliceMs, ms));
  }
}

HostilePeer::HostilePeer(Script script, const std::string& bindIp, int recvBuffer)
    : script_(std::move(script)) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (recvBuffer > 0) {
    ::setsockopt(listenFd_, SOL_SOCKET, SO_RCVBUF, &recvBuffer, sizeof recvBuffer);
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  ::inet_pton(AF_INET, bindIp.c_str(), &a.sin_addr);
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(listenFd_, 4) != 0) {
    // On a failed bind or listen no thread starts and port_ stays 0, which listening() reports as
    // false.
    return;
  }
  socklen_t len = sizeof a;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  thread_ = std::thread([this] { Run(); });
}

HostilePeer::~HostilePeer() {
  // Setting stop first ends the script's current wait within a slice, so the join need not last a
  // full safety bound.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listenFd_ >= 0) ::close(listenFd_);
}

void HostilePeer::Run() {
  const auto start = SteadyClock::now();
  int fd = -1;
  while (fd < 0 && !stop_ && ElapsedMs(start) < kPeerSafetyMs) {
    pollfd p{listenFd_, POLLIN, 0};
    if (::poll(&p, 1, kSliceMs) > 0) fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
  }
  if (fd < 0) return;
  // The connection lives on this thread's stack, so its socket closes as soon as the script
  // returns.
  PeerConnection conn(fd, stop_, lock_, received_);
  script_(conn);
}

std::vector<std::string> HostilePeer::Finish() {
  // Unlike the destructor this join does not set stop, so the script runs to its own end.
  if (thread_.joinable()) thread_.join();
  return received();
}

std::vector<std::string> HostilePeer::received() const {
  std::lock_guard<std::mutex> hold(lock_);
  return received_;
}

}  // namespace kurno::test
