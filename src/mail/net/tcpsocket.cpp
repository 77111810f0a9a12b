/*
 * A TCP stream socket whose sends, receives and waiting-data count go through a TLS plug-in once
 * that plug-in reports its channel enabled, and through the base socket before that. The plug-in
 * is made at construction and given this socket, and it reads the host text that Connect records.
 * The plug-in's failure kinds become the socket's own error codes through ChannelError. When the
 * plug-in's code is the generic one, GetErrorDescEx shows the plug-in's text instead. Closing or
 * aborting ends the TLS channel before the handle goes.
 */
#include "mail/net/tcpsocket.h"

#include "mail/net/sockerrors.h"

namespace kurno::net {

TTcpSocket::TTcpSocket() : TTcpSocket(DefaultTlsPlugin()) {}

// The factory gets this socket, so the plug-in can reach the handle, the deadlines and
// ConnectedHost.
TTcpSocket::TTcpSocket(const TlsPluginClass& tls) : ssl_(tls(this)) {}

TTcpSocket::~TTcpSocket() {
  // The observers may be gone before their socket: a destructor calls none.
  OnStatus = nullptr;
  OnMonitor = nullptr;
  OnReadFilter = nullptr;
  OnAfterConnect = nullptr;
  // Either a live handle or a live channel is enough to close, so a channel whose handle already
  // went is still ended.
  if (Socket() != os::kInvalidHandle || ssl_->SSLEnabled()) CloseSocket();
}

void TTcpSocket::Connect(const std::string& ip, const std::string& port) {
  connectedHost_ = ip;
  TBaseSocket::Connect(ip, port);
  // The hook runs only after a connect that left no error.
  if (LastError() == 0 && OnAfterConnect) OnAfterConnect(this);
}

void TTcpSocket::CloseSocket() {
  if (ssl_->SSLEnabled()) ssl_->Shutdown();
  // The send side is shut down and Purge runs only for a live handle with no pending error; a
  // failed socket goes straight to the abort.
  if (Socket() != os::kInvalidHandle && LastError() == 0) {
    os::ShutdownSend(Socket());
    Purge();
  }
  AbortSocket();
}

void TTcpSocket::AbortSocket() {
  if (ssl_->SSLEnabled()) ssl_->Shutdown();
  TBaseSocket::AbortSocket();
}

int TTcpSocket::WaitingData() {
  if (ssl_->SSLEnabled() && Socket() != os::kInvalidHandle) {
    int n = ssl_->WaitingData();
    // Decrypted bytes the plug-in holds come first; when it holds none, the base count answers.
    if (n > 0) return n;
  }
  return TBaseSocket::WaitingData();
}

std::string TTcpSocket::GetErrorDescEx() {
  // WSASYSNOTREADY is ChannelError's catch-all, so only then does the plug-in's own text replace
  // the generic one.
  if (LastError() == WSASYSNOTREADY && ssl_->LastError() != 0 && !ssl_->LastErrorDesc().empty()) {
    return ssl_->LastErrorDesc();
  }
  return TBaseSocket::GetErrorDescEx();
}

void TTcpSocket::SSLDoConnect() {
  ResetLastError();
  // Bytes that came in plain text before the handshake (a server that sent
  // more after its STARTTLS answer) must never read as protected data.
  DiscardReceived();
  if (!ssl_->Connect()) SetLastError(ChannelError());
  ExceptCheck();
}

int TTcpSocket::ChannelError() const {
  // A Verify or Library failure, for example, falls to default and reads as WSASYSNOTREADY.
  switch (ssl_->LastErrorKind()) {
    case TTlsErrorKind::Timeout:
      return WSAETIMEDOUT;
    case TTlsErrorKind::Cancelled:
      return WSAECONNABORTED;
    default:
      return WSASYSNOTREADY;
  }
}

void TTcpSocket::SSLDoShutdown() {
  ResetLastError();
  ssl_->BiShutdown();
}

int TTcpSocket::ChannelSend(const char* data, int length) {
  if (!ssl_->SSLEnabled()) return TBaseSocket::ChannelSend(data, length);
  ResetLastError();
  int r = ssl_->SendBuffer(data, length);
  // Any failure kind sets the socket's error; r goes back as the plug-in gave it.
  if (ssl_->LastErrorKind() != TTlsErrorKind::None) SetLastError(ChannelError());
  return r;
}

int TTcpSocket::ChannelRecv(char* data, int length) {
  if (!ssl_->SSLEnabled()) return TBaseSocket::ChannelRecv(data, length);
  ResetLastError();
  int r = ssl_->RecvBuffer(data, length);
  if (ssl_->LastErrorKind() != TTlsErrorKind::None) {
    // For example, a Timeout failure sets WSAETIMEDOUT here.
    SetLastError(ChannelError());
  } else if (r == 0) {
    // The peer closed the channel: the connection is gone.
    SetLastError(WSAECONNRESET);
  }
  return r;
}

}  // namespace kurno::net
