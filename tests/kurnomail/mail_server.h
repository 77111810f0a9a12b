#pragma once
#include <memory>
#include <string>
#include <vector>

#include "net/support/smtp_server_process.h"

// The tests' real SMTP server, shared by the KurnoMail tests: an open
// listener that takes any message, and one whose SIZE limit refuses large
// messages at the sender command.
namespace kurno::kurnomail::testing {

inline constexpr int kSmallLimit = 60000;

class TMailServer {
 public:
  // Starts the server; false with the reason when it cannot run.
  bool Start(std::string& error) {
    server_ = std::make_unique<test::SmtpServerProcess>();
    const std::vector<test::Listener> listeners = {
        {"open", false, false, {}, true, 0, "", true},
        {"small", false, false, {}, true, kSmallLimit, "", true},
        {"auth", false, false, {"PLAIN", "LOGIN"}, false, 0, "", true},
    };
    return server_->Start(listeners, {{"loja", "s3nha-do-teste"}}, error, true);
  }
  void Stop() { server_.reset(); }
  // Stops the process at once (the server "going away"); idempotent.
  void Kill() {
    if (server_) server_->Stop();
  }
  int Port(const std::string& listener) const { return server_->Port(listener); }
  std::vector<test::SavedMessage> Messages() const { return server_->Messages(); }
  void Clear() { server_->ClearMessages(); }

 private:
  std::unique_ptr<test::SmtpServerProcess> server_;
};

// The envelope recipients of a saved message, from its JSON record.
std::vector<std::string> EnvelopeRecipients(const test::SavedMessage& m);
// The names of the message's top-level header fields, in order.
std::vector<std::string> HeaderNames(const std::string& eml);
// The value of the first top-level header field `name` (unfolded, any case).
std::string HeaderValue(const std::string& eml, const std::string& name);

}  // namespace kurno::kurnomail::testing
