#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A scripted SMTP peer on a loopback port the OS picks. Each step reads one
// command line from the client (unless it is the greeting), records it, and
// answers with its reply chunks, each written as a TCP segment of its own.
// Faults (stalling, closing mid-reply, endless lines) are steps too. Every
// wait of the server is bounded, so a test never hangs on it.
namespace kurno::test {

enum class After {
  Nothing,
  Close,        // close the connection after the reply
  Stall,        // keep the connection open and silent until the client goes
  EndlessLine,  // send 80 KiB without a line end, then stall
};

struct Step {
  bool readLine = true;            // false: speak first (the greeting)
  bool readData = false;           // read message data up to the lone "."
  std::vector<std::string> reply;  // chunks, sent one by one
  After after = After::Nothing;
};

// Helpers that read as the dialogue does.
Step Greet(std::string text, After after = After::Nothing);
Step Reply(std::string text, After after = After::Nothing);
Step ReplyChunks(std::vector<std::string> chunks, After after = After::Nothing);
Step Data(std::string text);
Step Silent(After after);  // speaks nothing first, e.g. a stalled handshake

class ScriptedServer {
 public:
  explicit ScriptedServer(std::vector<Step> script);
  ~ScriptedServer();

  int port() const { return port_; }
  // The command lines received, without their CR LF.
  std::vector<std::string> received() const;
  // The message data received after DATA, as sent (dot-stuffed, CR LF).
  std::string data() const;
  // How many connections the client made.
  int connections() const { return connections_; }

 private:
  void Run();
  bool ServeConnection(int fd);
  bool ReadUntil(int fd, std::string& pending, const std::function<bool()>& done);
  bool ReadLine(int fd, std::string& pending, std::string& line);
  bool ReadData(int fd, std::string& pending);
  void SendChunks(int fd, const std::vector<std::string>& chunks);
  void StallUntilClosed(int fd);

  std::vector<Step> script_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex lock_;
  std::vector<std::string> received_;
  std::string data_;
  std::thread thread_;
};

}  // namespace kurno::test
