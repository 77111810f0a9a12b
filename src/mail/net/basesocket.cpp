/*
 * Implements a blocking socket on top of the os:: layer. It resolves an address, creates the
 * handle, applies queued options, connects with an optional time-out, and then sends and receives,
 * splitting received data into lines. Most operations first clear lastError_ and end in
 * ExceptCheck, which turns a real error into an HR_Error status report and, when RaiseExcept is
 * set, into an exception. Received bytes that no read has taken yet stay in lineBuffer_ past
 * lineOffset_, and lastCR_/lastLF_ carry a lone line end over to the next read. Waits go through
 * WaitReady, which Interrupt can end early through the waker handle.
 */
#include "mail/net/basesocket.h"

#include <algorithm>
#include <climits>

#include "mail/net/iptext.h"
#include "mail/net/lineend.h"
#include "mail/net/sockerrors.h"

namespace kurno::net {
namespace {

// The cap keeps one RecvPacket read at no more than 64 KiB, even when the OS reports more bytes
// pending.
constexpr int kMaxWaitingData = 65536;

// SOT_NonBlock never gets here, because ApplyOption handles it first. Every option not listed,
// SOT_MulticastLoop among them, falls to the default.
os::Option OsOption(TSocketOptionType t) {
  switch (t) {
    case SOT_Linger:
      return os::Option::Linger;
    case SOT_RecvBuff:
      return os::Option::RecvBuff;
    case SOT_SendBuff:
      return os::Option::SendBuff;
    case SOT_RecvTimeout:
      return os::Option::RecvTimeout;
    case SOT_SendTimeout:
      return os::Option::SendTimeout;
    case SOT_Reuse:
      return os::Option::Reuse;
    case SOT_TTL:
      return os::Option::TTL;
    case SOT_Broadcast:
      return os::Option::Broadcast;
    case SOT_MulticastTTL:
      return os::Option::MulticastTTL;
    default:
      return os::Option::MulticastLoop;
  }
}

// SF_Any maps to Unspec.
os::Family OsFamily(TSocketFamily f) {
  return f == SF_IP4 ? os::Family::IP4 : f == SF_IP6 ? os::Family::IP6 : os::Family::Unspec;
}

}  // namespace

ESocketError::ESocketError(int code, const std::string& desc)
    : std::runtime_error("TCP/IP Socket error " + std::to_string(code) + ": " + desc),
      ErrorCode(code),
      ErrorMessage(desc) {}

void InitSocketInterface() {
  if (!os::InterfaceUsable()) {
    // This is thrown whatever RaiseExcept says, because no socket object exists at this point.
    ESocketError e(0, "Error loading Socket interface (ws2_32.dll)!");
    throw e;
  }
}

// One waker per object lives until the destructor, so Interrupt keeps working across closes and
// reconnects.
TBaseSocket::TBaseSocket() : Clock(&RealClock()), waker_(os::CreateWaker()) {}

TBaseSocket::~TBaseSocket() {
  if (socket_ != os::kInvalidHandle) os::Close(socket_);
  os::CloseWaker(waker_);
}

// The flag is set before the signal, so a wait woken by the signal finds the flag already raised
// when it calls TestStopFlag.
void TBaseSocket::Interrupt() {
  StopFlag = true;
  os::SignalWaker(waker_);
}

// Every negative time-out becomes -1, which RemainingMs reports as no limit. Example:
// BeginDeadline(15000) at tick 1000 gives 12000 at tick 4000, and 0 from tick 16000 on.
void TBaseSocket::BeginDeadline(int timeoutMs) {
  deadlineStart_ = Clock->TickCount();
  deadlineMs_ = timeoutMs < 0 ? -1 : timeoutMs;
}

int TBaseSocket::RemainingMs() const {
  if (deadlineMs_ < 0) return -1;
  // Unsigned subtraction keeps a wrapped tick counter harmless.
  const uint32_t elapsed = Clock->TickCount() - deadlineStart_;
  // Example: start 0xFFFFFF00 and now 0x100 give an elapsed time of 0x200, which is 512 ms.
  if (elapsed >= static_cast<uint32_t>(deadlineMs_)) return 0;
  return deadlineMs_ - static_cast<int>(elapsed);
}

void TBaseSocket::DiscardReceived() {
  ClearLineBuffer();
  lastCR_ = lastLF_ = false;
}

// savedFamily_ is what AbortSocket restores, so a family set here survives closing the socket.
void TBaseSocket::SetFamily(TSocketFamily f) {
  family_ = f;
  savedFamily_ = f;
}

// Buffered bytes and line-end state from an earlier connection are dropped. The address family is
// read from the adopted handle's peer address.
void TBaseSocket::SetSocket(os::Handle h) {
  ResetLastError();
  socket_ = h;
  ClearLineBuffer();
  lastCR_ = lastLF_ = false;
  GetSins();
  ip6used_ = os::AddressFamily(remoteSin_) == os::Family::IP6;
}

void TBaseSocket::SetNonBlockMode(bool on) {
  SetDelayedOption({SOT_NonBlock, on, 0});
}

void TBaseSocket::SetDelayedOption(const TSocketOption& option) {
  // Queued options are applied in order by CreateSocketFor, so a later setting of the same option
  // is applied after an earlier one. The blocking mode is recorded at once, so NonBlockMode() and
  // Connect's restore already see it.
  if (socket_ == os::kInvalidHandle) {
    pendingOptions_.push_back(option);
    if (option.Option == SOT_NonBlock) nonBlockMode_ = option.Enabled;
  } else {
    ApplyOption(option);
  }
}

// Applying an option never disturbs LastError: callers switch blocking mode
// around a connect whose outcome must survive the switch.
void TBaseSocket::ApplyOption(const TSocketOption& option) {
  // Blocking mode goes through os::SetNonBlocking rather than SetOption, and nonBlockMode_ tracks
  // the OS state.
  if (option.Option == SOT_NonBlock) {
    os::SetNonBlocking(socket_, option.Enabled);
    nonBlockMode_ = option.Enabled;
    return;
  }
  // The option level follows the family of the current handle.
  os::SetOption(socket_, ip6used_ ? os::Family::IP6 : os::Family::IP4, OsOption(option.Option),
                option.Enabled, option.Value);
}

void TBaseSocket::SetLinger(bool enable, int32_t linger) {
  SetDelayedOption({SOT_Linger, enable, linger});
}
void TBaseSocket::SetSendTimeout(int32_t ms) {
  SetDelayedOption({SOT_SendTimeout, true, ms});
}
void TBaseSocket::SetRecvTimeout(int32_t ms) {
  SetDelayedOption({SOT_RecvTimeout, true, ms});
}
// Sends and receives share one value.
void TBaseSocket::SetTimeout(int32_t ms) {
  SetSendTimeout(ms);
  SetRecvTimeout(ms);
}

void TBaseSocket::SetSendCoalescing(bool on) {
  // Without a handle this does nothing, and the setting is not queued.
  if (socket_ != os::kInvalidHandle) os::SetCoalescing(socket_, on);
}

void TBaseSocket::ReportStatus(THookSocketReason reason, const std::string& value) {
  if (OnStatus) OnStatus(this, reason, value);
}

void TBaseSocket::ResetLastError() {
  lastError_ = 0;
  lastErrorDesc_.clear();
}

void TBaseSocket::SetLastError(int code) {
  lastError_ = code;
}

// Only -1 counts as a failure. Any other result, 0 or a byte count included, leaves LastError at
// 0. The function returns the error code.
int TBaseSocket::SockCheck(int sockResult) {
  ResetLastError();
  if (sockResult == -1) {
    lastError_ = os::LastSocketError();
    lastErrorDesc_ = GetErrorDescEx();
  }
  return lastError_;
}

// The description is refreshed even when no error is reported. Would-block and in-progress are
// outcomes a polling caller expects, not failures. Example: 10060 reports "10060,<description>".
void TBaseSocket::ExceptCheck() {
  lastErrorDesc_ = GetErrorDescEx();
  if (lastError_ == 0 || lastError_ == WSAEWOULDBLOCK || lastError_ == WSAEINPROGRESS) return;
  ReportStatus(HR_Error, std::to_string(lastError_) + "," + lastErrorDesc_);
  if (RaiseExcept) throw ESocketError(lastError_, lastErrorDesc_);
}

std::string TBaseSocket::GetErrorDesc(int errorCode) {
  return net::GetErrorDesc(errorCode);
}

std::string TBaseSocket::GetErrorDescEx() {
  return GetErrorDesc(lastError_);
}

bool TBaseSocket::TestStopFlag() {
  // exchange clears the flag, so one Interrupt fails only the next operation that tests it.
  if (!StopFlag.exchange(false)) return false;
  SetLastError(WSAECONNABORTED);
  ExceptCheck();
  return true;
}

// A fixed family wins. With SF_Any and no handle yet, a literal address picks its own family, so
// "::1" gives SF_IP6.
int TBaseSocket::SetSin(os::Address& sin, const std::string& ip, const std::string& port) {
  ReportStatus(HR_ResolvingBegin, ip + ":" + port);
  ResetLastError();
  TSocketFamily f = family_;
  if (socket_ == os::kInvalidHandle && f == SF_Any) {
    if (IsIP4(ip))
      f = SF_IP4;
    else if (IsIP6(ip))
      f = SF_IP6;
  }
  os::HostKind kind = os::HostKind::Name;
  if (ip == "0.0.0.0" || ip == "::0")
    kind = os::HostKind::Wildcard;
  else if (ip == "127.0.0.1" || ip == "::1")
    kind = os::HostKind::Loopback;
  // The loopback and wildcard texts name one family each.
  if (kind != os::HostKind::Name && f == SF_Any)
    f = ip.find(':') == std::string::npos ? SF_IP4 : SF_IP6;
  // With the family still open, the preferred family is tried first and the other one only when
  // that resolve fails.
  int r;
  if (f == SF_Any) {
    os::Family first = PreferIP4 ? os::Family::IP4 : os::Family::IP6;
    os::Family second = PreferIP4 ? os::Family::IP6 : os::Family::IP4;
    r = os::Resolve(ip, port, first, GetSocketType(), kind, sin);
    if (r != 0) r = os::Resolve(ip, port, second, GetSocketType(), kind, sin);
  } else {
    r = os::Resolve(ip, port, OsFamily(f), GetSocketType(), kind, sin);
  }
  SetLastError(r);
  // The report shows whatever sin holds, even after a failed resolve.
  ReportStatus(HR_ResolvingEnd, os::AddressIP(sin) + ":" + std::to_string(os::AddressPort(sin)));
  return r;
}

// The stop flag, the counters and LastError are reset on every call, even when a handle already
// exists.
void TBaseSocket::CreateSocketFor(const os::Address& sin) {
  StopFlag = false;
  recvCounter_ = sendCounter_ = 0;
  ResetLastError();
  // After Bind, Connect arrives here with the bound handle, which is kept as it is.
  if (socket_ != os::kInvalidHandle) return;
  ClearLineBuffer();
  bound_ = false;
  ip6used_ = os::AddressFamily(sin) == os::Family::IP6;
  socket_ = os::Create(ip6used_ ? os::Family::IP6 : os::Family::IP4, GetSocketType());
  if (socket_ == os::kInvalidHandle) SetLastError(os::LastSocketError());
  ExceptCheck();
  if (socket_ == os::kInvalidHandle) return;
  ReportStatus(HR_SocketCreate, ip6used_ ? "IPv6" : "IPv4");
  // Queued options reach the new handle before OnCreateSocket runs, so the hook sees them already
  // applied.
  for (const auto& o : pendingOptions_) ApplyOption(o);
  pendingOptions_.clear();
  if (OnCreateSocket) OnCreateSocket(this);
}

void TBaseSocket::Bind(const std::string& ip, const std::string& port) {
  // Binding a fresh socket to "any" changes nothing: the OS picks the local
  // end at connect time.
  if (socket_ == os::kInvalidHandle && family_ == SF_Any && ip == "0.0.0.0" && port == "0") {
    return;
  }
  os::Address sin;
  if (SetSin(sin, ip, port) == 0) {
    CreateSocketFor(sin);
    if (LastError() == 0) {
      SockCheck(os::Bind(socket_, sin));
      GetSins();
      ClearLineBuffer();
      bound_ = true;
    }
  }
  ExceptCheck();
  ReportStatus(HR_Bind, ip + ":" + port);
}

void TBaseSocket::Connect(const std::string& ip, const std::string& port) {
  os::Address sin;
  if (SetSin(sin, ip, port) == 0) {
    CreateSocketFor(sin);
    if (LastError() == 0) {
      // A time-out of 0 or less uses a plain blocking connect.
      if (ConnectionTimeout <= 0) {
        SockCheck(os::Connect(socket_, sin));
      } else {
        bool wasNonBlocking = nonBlockMode_;
        SetNonBlockMode(true);
        SockCheck(os::Connect(socket_, sin));
        if (LastError() == WSAEWOULDBLOCK || LastError() == WSAEINPROGRESS) {
          if (!CanWrite(ConnectionTimeout)) {
            // CanWrite returning false without an error means the wait ran out. An error from the
            // wait, such as 10053 from Interrupt, is kept instead.
            if (LastError() == 0) SetLastError(WSAETIMEDOUT);
          } else {
            // Writable only says the attempt ended; its outcome (a refusal,
            // say) is the socket's pending error.
            SetLastError(os::PendingConnectError(socket_));
          }
        }
        SetNonBlockMode(wasNonBlocking);
      }
      // The local and remote addresses are read only after a successful connect.
      if (LastError() == 0) GetSins();
    }
    ClearLineBuffer();
    lastCR_ = lastLF_ = false;
  }
  ExceptCheck();
  ReportStatus(HR_Connect, ip + ":" + port);
}

void TBaseSocket::CloseSocket() {
  AbortSocket();
}

// Options queued since the last handle are dropped, and the family set through SetFamily comes
// back.
void TBaseSocket::AbortSocket() {
  if (socket_ != os::kInvalidHandle) os::Close(socket_);
  socket_ = os::kInvalidHandle;
  pendingOptions_.clear();
  family_ = savedFamily_;
  ReportStatus(HR_SocketClose, "");
}

// Never blocks in the OS: a send that would block waits for writability
// within the deadline of the whole send call, so a peer that stops reading
// cannot hold the caller longer than that.
int TBaseSocket::ChannelSend(const char* data, int length) {
  // Each would-block is followed by a writability wait on what remains of the deadline that
  // SendBuffer set, and then the send is retried. Any other outcome, success or failure, returns
  // the OS result.
  while (true) {
    int r = os::Send(socket_, data, length, true);
    SockCheck(r);
    if (LastError() != WSAEWOULDBLOCK) return r;
    if (!CanWrite(RemainingMs())) {
      if (LastError() == 0) SetLastError(WSAETIMEDOUT);
      return -1;
    }
  }
}

int TBaseSocket::ChannelRecv(char* data, int length) {
  int r = os::Recv(socket_, data, length);
  // A zero-byte receive is the peer's orderly close. It is reported as 10054, so callers see a
  // failure rather than an empty read.
  if (r == 0) {
    ResetLastError();
    SetLastError(WSAECONNRESET);
  } else {
    SockCheck(r);
  }
  return r;
}

// One deadline covers all chunks. The return value is the number of bytes sent, even after an
// error. Example: 150000 bytes with SendMaxChunk 65536 go out as 65536, 65536 and 18928 when every
// send takes its whole chunk.
int TBaseSocket::SendBuffer(const void* buffer, int length) {
  if (TestStopFlag()) return 0;
  ResetLastError();
  BeginDeadline(NonblockSendTimeout > 0 ? NonblockSendTimeout : -1);
  if (OnMonitor) OnMonitor(this, true, buffer, length);
  const char* p = static_cast<const char*>(buffer);
  int sent = 0;
  while (sent < length) {
    // A SendMaxChunk of 0 or less still sends one byte at a time instead of looping forever.
    int chunk = std::min(std::max(SendMaxChunk, 1), length - sent);
    int r = ChannelSend(p + sent, chunk);
    if (LastError() != 0) break;
    if (r <= 0) break;
    sent += r;
    sendCounter_ += r;
    ReportStatus(HR_WriteCount, std::to_string(r));
  }
  ExceptCheck();
  return sent;
}

// Empty data still makes one zero-length SendBuffer call. A short send or an error ends the loop
// with the rest unsent.
void TBaseSocket::SendString(std::string_view data) {
  do {
    const size_t n = std::min<size_t>(data.size(), INT_MAX);
    const int sent = SendBuffer(data.data(), static_cast<int>(n));
    if (LastError() != 0 || static_cast<size_t>(sent) != n) return;
    data.remove_prefix(n);
  } while (!data.empty());
}

// OnMonitor sees the bytes as received, before any filter. A filtered chunk that is not shorter
// leaves the buffer and the count as received.
int TBaseSocket::RecvBuffer(void* buffer, int length) {
  if (TestStopFlag()) return 0;
  int r = ChannelRecv(static_cast<char*>(buffer), length);
  ExceptCheck();
  if (r > 0) {
    recvCounter_ += r;
    ReportStatus(HR_ReadCount, std::to_string(r));
    if (OnMonitor) OnMonitor(this, false, buffer, r);
    if (OnReadFilter) {
      std::string chunk(static_cast<char*>(buffer), static_cast<size_t>(r));
      OnReadFilter(this, chunk);
      if (chunk.size() < static_cast<size_t>(r)) {
        std::copy(chunk.begin(), chunk.end(), static_cast<char*>(buffer));
        r = static_cast<int>(chunk.size());
      }
    }
  }
  return r;
}

// A negative or zero length returns an empty string without reading. On error the result is empty.
std::string TBaseSocket::RecvBufferStr(int length) {
  std::string s(static_cast<size_t>(std::max(length, 0)), '\0');
  int r = s.empty() ? 0 : RecvBuffer(s.data(), length);
  s.resize(r > 0 ? static_cast<size_t>(r) : 0);
  return s;
}

// A negative answer from the OS counts as nothing waiting.
int TBaseSocket::WaitingData() {
  int n = os::BytesAvailable(socket_);
  if (n < 0) return 0;
  return std::min(n, kMaxWaitingData);
}

// A wait of the whole time-out, then one immediate poll more. An Interrupt
// ends it at once with 10053; a wake-up left over from a stop flag that an
// earlier call already consumed is cleared and the wait goes on.
bool TBaseSocket::WaitReady(bool forWrite, int timeout) {
  int x;
  while (true) {
    const uint32_t start = Clock->TickCount();
    x = os::Wait(socket_, forWrite, timeout, waker_);
    if (x != os::kWoken) break;
    os::ClearWaker(waker_);
    // With no stop flag raised, the wake-up was stale and the wait resumes.
    if (TestStopFlag()) return false;
    // Only a positive time-out is shortened. Example: 5000 ms woken after 1200 ms resumes with
    // 3800 ms. Zero and negative values are kept as given.
    if (timeout > 0) {
      const uint32_t elapsed = Clock->TickCount() - start;
      timeout = elapsed >= static_cast<uint32_t>(timeout) ? 0 : timeout - static_cast<int>(elapsed);
    }
  }
  SockCheck(x);
  bool ready = x > 0 && LastError() == 0;
  // The second zero-time poll runs only when the first wait ended not ready and without an error.
  if (!ready && LastError() == 0) {
    x = os::Wait(socket_, forWrite, 0);
    SockCheck(x);
    ready = x > 0 && LastError() == 0;
  }
  ExceptCheck();
  if (ready) ReportStatus(forWrite ? HR_CanWrite : HR_CanRead, "");
  return ready;
}

bool TBaseSocket::CanRead(int timeout) {
  return WaitReady(false, timeout);
}

bool TBaseSocket::CanReadEx(int timeout) {
  // Bytes still buffered count as readable without asking the OS.
  if (!LineBuffer().empty()) return true;
  return CanRead(timeout);
}

bool TBaseSocket::CanWrite(int timeout) {
  return WaitReady(true, timeout);
}

// The time-out both starts the deadline that RemainingMs reports and bounds the CanRead wait.
// Buffered bytes are returned first, without any OS read.
std::string TBaseSocket::RecvPacket(int timeout) {
  ResetLastError();
  BeginDeadline(timeout);
  std::string result;
  CompactLineBuffer();
  if (!lineBuffer_.empty()) {
    result.swap(lineBuffer_);
  } else {
    os::YieldThread();
    int x = WaitingData();
    if (x > 0) {
      result = RecvBufferStr(x);
    } else if (CanRead(timeout)) {
      x = WaitingData();
      // Readable with nothing to read: the peer has closed.
      if (x == 0)
        SetLastError(WSAECONNRESET);
      else
        result = RecvBufferStr(x);
    } else if (LastError() == 0) {
      SetLastError(WSAETIMEDOUT);
    }
  }
  if (ConvertLineEnd && !result.empty()) {
    // Example: when the last line ended at a lone "\r" and this packet starts "\nabc", the caller
    // gets "abc".
    if ((lastCR_ && result[0] == '\n') || (lastLF_ && result[0] == '\r')) result.erase(0, 1);
    lastCR_ = lastLF_ = false;
  }
  ExceptCheck();
  return result;
}

void TBaseSocket::ClearLineBuffer() {
  lineBuffer_.clear();
  lineOffset_ = 0;
}

void TBaseSocket::CompactLineBuffer() {
  if (lineOffset_ == 0) return;
  lineBuffer_.erase(0, lineOffset_);
  lineOffset_ = 0;
}

// The line is cut by moving lineOffset_ instead of erasing bytes. When there is no whole line, or
// the line is over MaxLineLength, it returns false without setting an error. RecvTerminated then
// reads on and raises WSAENOBUFS for the over-long line.
bool TBaseSocket::TakeBufferedLine(const std::string& terminator, bool anyLineEnd,
                                   std::string& line) {
  std::string_view buffered = LineBuffer();
  // The partner of a lone CR or LF that ended the last line is no line end.
  if (ConvertLineEnd && !buffered.empty() &&
      ((lastCR_ && buffered[0] == '\n') || (lastLF_ && buffered[0] == '\r'))) {
    buffered.remove_prefix(1);
    // The skipped partner stays consumed even when no whole line follows it.
    ++lineOffset_;
  }
  lastCR_ = lastLF_ = false;
  const LineEnd end = FindLineEnd(buffered, terminator, anyLineEnd);
  if (!end.found || (MaxLineLength != 0 && end.pos > static_cast<size_t>(MaxLineLength))) {
    return false;
  }
  line.assign(buffered.substr(0, end.pos));
  lineOffset_ += end.pos + end.length;
  lastCR_ = end.loneCR;
  lastLF_ = end.loneLF;
  // Once everything is taken, the buffer resets to offset 0 rather than keeping consumed bytes.
  if (lineOffset_ >= lineBuffer_.size()) ClearLineBuffer();
  return true;
}

std::string TBaseSocket::RecvTerminated(int timeout, const std::string& terminator) {
  ResetLastError();
  if (terminator.empty()) return {};
  // Any line end counts only when conversion is on and the terminator is CRLF.
  const bool anyLineEnd = ConvertLineEnd && terminator == "\r\n";
  std::string line;
  if (!LineBuffer().empty() && TakeBufferedLine(terminator, anyLineEnd, line)) {
    ExceptCheck();
    return line;
  }
  std::string work;
  LineEnd end;
  int remaining = timeout;
  while (true) {
    uint32_t start = Clock->TickCount();
    size_t searched = work.size();
    // The first RecvPacket hands over any bytes still buffered, so work starts with them.
    work += RecvPacket(remaining);
    if (LastError() != 0) break;
    if (!work.empty()) {
      // A terminator may straddle the old and the new data.
      size_t from = anyLineEnd ? searched : searched - std::min(searched, terminator.size() - 1);
      end = FindLineEnd(work, terminator, anyLineEnd, from);
    }
    // The limit counts the line, not the packet that brought it: a packet
    // of many short lines is no over-long line.
    const size_t lineLength = end.found ? end.pos : work.size();
    if (MaxLineLength != 0 && lineLength > static_cast<size_t>(MaxLineLength)) {
      SetLastError(WSAENOBUFS);
      break;
    }
    if (end.found) break;
    // With InterPacketTimeout set, every packet gets the full time-out. Otherwise the time-out is
    // a budget for the whole call. Example: 10000 ms with a packet after 4000 ms leaves 6000 ms
    // for the next one.
    if (!InterPacketTimeout) {
      // Unsigned subtraction keeps a wrapped tick counter harmless.
      uint32_t elapsed = Clock->TickCount() - start;
      remaining -= static_cast<int>(std::min<uint32_t>(elapsed, 0x7fffffff));
      if (remaining <= 0) {
        SetLastError(WSAETIMEDOUT);
        break;
      }
    }
  }
  std::string result;
  if (LastError() == 0 && end.found) {
    result = work.substr(0, end.pos);
    // RecvPacket has compacted and emptied the buffer, so the bytes after the terminator replace
    // it with lineOffset_ at 0.
    lineBuffer_ = work.substr(end.pos + end.length);
    lastCR_ = end.loneCR;
    lastLF_ = end.loneLF;
  } else {
    // Nothing is lost: a later read starts from every byte received.
    lineBuffer_ = work + lineBuffer_;
  }
  ExceptCheck();
  return result;
}

std::string TBaseSocket::RecvString(int timeout) {
  return RecvTerminated(timeout, "\r\n");
}

// Each pass discards what is buffered and reads once without waiting, until nothing more is
// pending. The wait before the first pass is at most 1 ms. Errors end the drain and are cleared.
void TBaseSocket::Purge() {
  try {
    // Up to 1 ms for what the peer still has in flight; a peer that has
    // already closed (after QUIT, say) ends the wait at once.
    bool more = !lineBuffer_.empty() || WaitingData() > 0 || CanRead(1);
    while (more) {
      ClearLineBuffer();
      RecvPacket(0);
      if (LastError() != 0) break;
      more = !lineBuffer_.empty() || WaitingData() > 0 || CanRead(0);
    }
  } catch (const ESocketError&) {
    // Discarding is best effort; the close goes on.
  }
  ClearLineBuffer();
  ResetLastError();
}

std::string TBaseSocket::LocalName() {
  std::string name = os::HostName();
  // When the host name is empty, the loopback address text stands in.
  return name.empty() ? "127.0.0.1" : name;
}

std::string TBaseSocket::ResolveName(const std::string& name) {
  std::vector<std::string> list;
  ResolveNameToIP(name, list);
  return list.front();
}

void TBaseSocket::ResolveNameToIP(const std::string& name, std::vector<std::string>& ipList) {
  ipList.clear();
  TSocketFamily f = family_;
  if (f == SF_Any) {
    // The preferred family is asked first and the other one only when that gives nothing.
    os::ResolveAll(name, PreferIP4 ? os::Family::IP4 : os::Family::IP6, ipList);
    if (ipList.empty()) os::ResolveAll(name, PreferIP4 ? os::Family::IP6 : os::Family::IP4, ipList);
  } else {
    os::ResolveAll(name, OsFamily(f), ipList);
  }
  if (ipList.empty()) ipList.push_back("0.0.0.0");
}

int TBaseSocket::ResolvePort(const std::string& port) {
  return os::ResolvePort(port);
}

void TBaseSocket::GetSins() {
  // Both addresses are cleared first, so no stale address survives a missing handle or a failed
  // query.
  localSin_ = os::Address{};
  remoteSin_ = os::Address{};
  if (socket_ == os::kInvalidHandle) return;
  os::LocalAddress(socket_, localSin_);
  os::PeerAddress(socket_, remoteSin_);
}

std::string TBaseSocket::GetLocalSinIP() {
  return os::AddressIP(localSin_);
}
std::string TBaseSocket::GetRemoteSinIP() {
  return os::AddressIP(remoteSin_);
}
int TBaseSocket::GetLocalSinPort() {
  return os::AddressPort(localSin_);
}
int TBaseSocket::GetRemoteSinPort() {
  return os::AddressPort(remoteSin_);
}

}  // namespace kurno::net
