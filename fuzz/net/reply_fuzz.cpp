// The SMTP client's reply reader over the transport's line reader, fed with
// arbitrary bytes in arbitrary packets: a 0xFF byte in the input cuts it
// into the pieces written to the connection one at a time, each read out
// before the next arrives.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mail/net/iptext.h"
#include "mail/smtp/smtpclient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  kurno::net::IsIP4(input);
  kurno::net::IsIP6(input);

  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return 0;
  kurno::smtp::TSmtpClient client;
  client.Timeout = 0;  // read what is there, never wait
  client.Sock().MaxLineLength = 512;
  client.Sock().SetSocket(fds[0]);

  auto drain = [&] {
    while (true) {
      client.ReadReply();
      client.EnhCodeString();
      client.FindCap("AUTH");
      if (client.Sock().LastError() != 0) break;
    }
  };
  while (!input.empty()) {
    size_t cut = input.find('\xff');
    std::string_view piece = input.substr(0, cut);
    if (!piece.empty()) (void)!write(fds[1], piece.data(), piece.size());
    drain();
    input.remove_prefix(cut == std::string_view::npos ? input.size() : cut + 1);
  }
  close(fds[1]);
  drain();
  client.Sock().AbortSocket();
  return 0;
}
