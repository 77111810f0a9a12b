#pragma once
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

// The real SMTP server of the tests (tests/net/server/server.js, run by
// Node.js) as a direct child process: started with its configuration,
// stopped by its process id. Certificates are made for it with the openssl
// command in a private temporary folder.
namespace kurno::test {

struct Listener {
  std::string name;
  bool secure = false;                   // implicit TLS
  bool starttls = false;                 // offers STARTTLS
  std::vector<std::string> authMethods;  // in the order the server announces them
  bool authOptional = true;
  int size = 0;       // SIZE limit; 0 = none
  std::string cert;   // name of a certificate made by MakeCertificate
  bool parse = true;  // let mailparser read each message
};

struct SavedMessage {
  std::string json;  // envelope, DSN parameters, session facts (compact JSON)
  std::string eml;   // the message bytes as received
};

class SmtpServerProcess {
 public:
  SmtpServerProcess();
  ~SmtpServerProcess();
  SmtpServerProcess(const SmtpServerProcess&) = delete;
  SmtpServerProcess& operator=(const SmtpServerProcess&) = delete;

  // A self-signed certificate for `cn` with the given subjectAltName
  // ("DNS:localhost,IP:127.0.0.1"); its files are cert/<name>.pem and
  // cert/<name>.key in the folder.
  bool MakeCertificate(const std::string& name, const std::string& cn, const std::string& san,
                       std::string& error);
  std::string CertFile(const std::string& name) const;

  // greetAtOnce drops the server's fixed pause before each greeting.
  bool Start(const std::vector<Listener>& listeners,
             const std::map<std::string, std::string>& users, std::string& error,
             bool greetAtOnce = false);
  void Stop();

  int Port(const std::string& listener) const;
  const std::string& Folder() const { return dir_; }
  // Every message saved so far, in arrival order.
  std::vector<SavedMessage> Messages() const;
  // Deletes the saved messages.
  void ClearMessages();

 private:
  std::string dir_;
  pid_t pid_ = -1;
  int out_ = -1;
  std::map<std::string, int> ports_;
};

// The source tree: KURNO_SOURCE_DIR when set, else the one this was built from.
std::string SourceDir();

}  // namespace kurno::test
