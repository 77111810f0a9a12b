// The SMTP client's reply reader over the transport's line reader, fed with
// arbitrary bytes in arbitrary packets: a 0xFF byte in the input cuts it
// into the pieces written to the connection one at a time, each read out
// before the next arrives. A piece that starts with 0xFE is a flood: its
// next byte N repeats the rest of the piece 64 * (N + 1) times (up to
// 1.5 MiB) in one go, so
// floods of continuation lines, long lines and packets of many short lines
// reach the reply limits.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "mail/net/iptext.h"
#include "mail/smtp/smtpclient.h"

namespace {

std::string Expand(std::string_view piece) {
  if (piece.size() < 2 || static_cast<unsigned char>(piece[0]) != 0xFE) return std::string(piece);
  std::string_view unit = piece.substr(2);
  // Up to 1.5 MiB: past the reply's byte cap, and cheap enough per run.
  const size_t wanted = 64 * (static_cast<size_t>(static_cast<unsigned char>(piece[1])) + 1);
  const size_t times = std::min(wanted, (3u << 19) / std::max<size_t>(unit.size(), 1));
  std::string out;
  out.reserve(unit.size() * times);
  for (size_t i = 0; i < times; ++i) out += unit;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  kurno::net::IsIP4(input);
  kurno::net::IsIP6(input);
  kurno::net::LooksLikeAddress(input);

  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds) != 0) return 0;
  kurno::smtp::TSmtpClient client;
  client.Timeout = 0;  // read what is there, never wait
  client.Sock().MaxLineLength = 512;
  client.Sock().SetSocket(fds[0]);

  auto drain = [&] {
    while (client.Sock().Socket() != kurno::net::os::kInvalidHandle) {
      client.ReadReply();
      client.EnhCodeString();
      client.FindCap("AUTH");
      if (client.Sock().LastError() != 0) break;
    }
  };
  while (!input.empty()) {
    size_t cut = input.find('\xff');
    const std::string piece = Expand(input.substr(0, cut));
    // Written in what the connection takes, read out in between, until the
    // client has given up on the connection.
    std::string_view rest = piece;
    while (!rest.empty() && client.Sock().Socket() != kurno::net::os::kInvalidHandle) {
      const ssize_t n = send(fds[1], rest.data(), rest.size(), MSG_NOSIGNAL);
      if (n > 0) rest.remove_prefix(static_cast<size_t>(n));
      if (n < 0 && errno != EAGAIN) break;
      const int64_t before = client.Sock().RecvCounter();
      drain();
      // A full connection the client no longer reads from (an over-long
      // line stays buffered): the rest cannot go in.
      if (n < 0 && client.Sock().RecvCounter() == before) break;
    }
    if (rest.empty() && piece.empty()) drain();
    input.remove_prefix(cut == std::string_view::npos ? input.size() : cut + 1);
  }
  close(fds[1]);
  drain();
  client.Sock().AbortSocket();
  return 0;
}
