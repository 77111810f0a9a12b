#include "net/support/scripted_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>

namespace kurno::test {
namespace {

// Upper bound of any single wait of the server: far beyond every client
// time-out the tests set, so it only matters when a test has failed.
constexpr int kSafetyMs = 10000;
constexpr int kSliceMs = 20;
// Pause between reply chunks, so that each travels as its own segment.
constexpr auto kChunkPause = std::chrono::milliseconds(15);

}  // namespace

Step Greet(std::string text, After after) {
  Step s;
  s.readLine = false;
  s.reply = {std::move(text)};
  s.after = after;
  return s;
}

Step Reply(std::string text, After after) {
  Step s;
  s.reply = {std::move(text)};
  s.after = after;
  return s;
}

Step ReplyChunks(std::vector<std::string> chunks, After after) {
  Step s;
  s.reply = std::move(chunks);
  s.after = after;
  return s;
}

Step Data(std::string text) {
  Step s;
  s.readLine = false;
  s.readData = true;
  s.reply = {std::move(text)};
  return s;
}

Step Silent(After after) {
  Step s;
  s.readLine = false;
  s.after = after;
  return s;
}

ScriptedServer::ScriptedServer(std::vector<Step> script) : script_(std::move(script)) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(listenFd_, 4);
  socklen_t len = sizeof a;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  thread_ = std::thread([this] { Run(); });
}

ScriptedServer::~ScriptedServer() {
  stop_ = true;
  thread_.join();
  ::close(listenFd_);
}

std::vector<std::string> ScriptedServer::received() const {
  std::lock_guard<std::mutex> hold(lock_);
  return received_;
}

std::string ScriptedServer::data() const {
  std::lock_guard<std::mutex> hold(lock_);
  return data_;
}

void ScriptedServer::Run() {
  // Connections are served in turn; the script goes on across them, so a
  // reconnecting client meets the next steps.
  auto start = std::chrono::steady_clock::now();
  while (!stop_) {
    pollfd p{listenFd_, POLLIN, 0};
    if (::poll(&p, 1, kSliceMs) <= 0) {
      if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(kSafetyMs * 3)) {
        return;
      }
      continue;
    }
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++connections_;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    bool more = ServeConnection(fd);
    ::close(fd);
    if (!more) return;
  }
}

bool ScriptedServer::ServeConnection(int fd) {
  std::string pending;
  while (!script_.empty()) {
    Step step = script_.front();
    script_.erase(script_.begin());
    if (step.readLine) {
      std::string line;
      if (!ReadLine(fd, pending, line)) return !script_.empty();
      std::lock_guard<std::mutex> hold(lock_);
      received_.push_back(line);
    }
    if (step.readData && !ReadData(fd, pending)) return false;
    SendChunks(fd, step.reply);
    switch (step.after) {
      case After::Nothing:
        break;
      case After::Close:
        return !script_.empty();
      case After::Stall:
        StallUntilClosed(fd);
        return !script_.empty();
      case After::EndlessLine: {
        std::string junk(80 * 1024, 'x');
        SendChunks(fd, {junk});
        StallUntilClosed(fd);
        return false;
      }
    }
  }
  // Script done: answer nothing more, but let the client close first.
  StallUntilClosed(fd);
  return false;
}

// Receives into `pending` until `done` finds what it needs there, the
// client closes, or the safety limit runs out.
bool ScriptedServer::ReadUntil(int fd, std::string& pending, const std::function<bool()>& done) {
  int waited = 0;
  while (!done()) {
    if (stop_ || waited > kSafetyMs) return false;
    pollfd pf{fd, POLLIN, 0};
    int r = ::poll(&pf, 1, kSliceMs);
    waited += kSliceMs;
    if (r <= 0) continue;
    char buf[65536];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    pending.append(buf, static_cast<size_t>(n));
  }
  return true;
}

bool ScriptedServer::ReadLine(int fd, std::string& pending, std::string& line) {
  return ReadUntil(fd, pending, [&] {
    size_t p = pending.find("\r\n");
    if (p == std::string::npos) return false;
    line = pending.substr(0, p);
    pending.erase(0, p + 2);
    return true;
  });
}

bool ScriptedServer::ReadData(int fd, std::string& pending) {
  return ReadUntil(fd, pending, [&] {
    // The data ends with a line holding one dot; it may also be the first.
    size_t end = pending.rfind(".\r\n", 0) == 0 ? 0 : pending.find("\r\n.\r\n");
    if (end == std::string::npos) return false;
    if (end > 0) end += 2;
    std::lock_guard<std::mutex> hold(lock_);
    data_ = pending.substr(0, end);
    pending.erase(0, end + 3);
    return true;
  });
}

void ScriptedServer::SendChunks(int fd, const std::vector<std::string>& chunks) {
  for (size_t i = 0; i < chunks.size(); ++i) {
    if (i > 0) std::this_thread::sleep_for(kChunkPause);
    ::send(fd, chunks[i].data(), chunks[i].size(), MSG_NOSIGNAL);
  }
}

void ScriptedServer::StallUntilClosed(int fd) {
  int waited = 0;
  char buf[4096];
  while (!stop_ && waited < kSafetyMs) {
    pollfd pf{fd, POLLIN, 0};
    int r = ::poll(&pf, 1, kSliceMs);
    waited += kSliceMs;
    if (r > 0 && ::recv(fd, buf, sizeof buf, 0) <= 0) return;
  }
}

}  // namespace kurno::test
