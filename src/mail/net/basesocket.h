#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "mail/net/sockos.h"
#include "platform/clock.h"

// A blocking socket with its own receive buffer, line reader and time-outs.
// Failures never throw unless RaiseExcept is set: every operation leaves its
// outcome in LastError (Windows Sockets numbering) and LastErrorDesc.
namespace kurno::net {

enum TSocketFamily { SF_Any, SF_IP4, SF_IP6 };

enum TSocketOptionType {
  SOT_Linger,
  SOT_RecvBuff,
  SOT_SendBuff,
  SOT_NonBlock,
  SOT_RecvTimeout,
  SOT_SendTimeout,
  SOT_Reuse,
  SOT_TTL,
  SOT_Broadcast,
  SOT_MulticastTTL,
  SOT_MulticastLoop
};

enum THookSocketReason {
  HR_ResolvingBegin,
  HR_ResolvingEnd,
  HR_SocketCreate,
  HR_SocketClose,
  HR_Bind,
  HR_Connect,
  HR_CanRead,
  HR_CanWrite,
  HR_Listen,
  HR_Accept,
  HR_ReadCount,
  HR_WriteCount,
  HR_Wait,
  HR_Error
};

struct TSocketOption {
  TSocketOptionType Option;
  bool Enabled;
  int32_t Value;
};

// Raised only when a socket's RaiseExcept is on.
class ESocketError : public std::runtime_error {
 public:
  ESocketError(int code, const std::string& desc);
  int ErrorCode;
  std::string ErrorMessage;
};

// Raises ESocketError (code 0) when the platform's socket interface cannot
// be used; a program calls it once at start.
void InitSocketInterface();

class TBaseSocket {
 public:
  using THookSocketStatus =
      std::function<void(TBaseSocket* sender, THookSocketReason reason, const std::string& value)>;
  using THookReadFilter = std::function<void(TBaseSocket* sender, std::string& data)>;
  using THookCreateSocket = std::function<void(TBaseSocket* sender)>;
  using THookMonitor =
      std::function<void(TBaseSocket* sender, bool writing, const void* buffer, int len)>;

  TBaseSocket();
  virtual ~TBaseSocket();
  TBaseSocket(const TBaseSocket&) = delete;
  TBaseSocket& operator=(const TBaseSocket&) = delete;

  THookSocketStatus OnStatus;
  THookReadFilter OnReadFilter;  // may only shorten a chunk
  THookCreateSocket OnCreateSocket;
  THookMonitor OnMonitor;

  bool RaiseExcept = false;
  int32_t MaxLineLength = 0;  // 0 = no limit
  bool ConvertLineEnd = false;
  bool PreferIP4 = true;
  bool InterPacketTimeout = true;
  int32_t SendMaxChunk = 65536;
  std::atomic<bool> StopFlag{false};
  // The bound of one whole send call (every chunk of SendBuffer together),
  // in milliseconds; 0 or less waits as long as the peer takes.
  int32_t NonblockSendTimeout = 15000;
  int32_t ConnectionTimeout = 0;  // connect and TLS handshake; 0 or less = blocking
  int32_t Tag = 0;
  void* Owner = nullptr;
  IClock* Clock;  // ticks for the whole-call time-out and the purge pause

  TSocketFamily Family() const { return family_; }
  void SetFamily(TSocketFamily f);
  os::Handle Socket() const { return socket_; }
  // Adopts an already connected handle (an accepted connection, say).
  void SetSocket(os::Handle h);
  int LastError() const { return lastError_; }
  const std::string& LastErrorDesc() const { return lastErrorDesc_; }
  bool NonBlockMode() const { return nonBlockMode_; }
  void SetNonBlockMode(bool on);
  bool IP6used() const { return ip6used_; }
  // 64-bit: a long session or one large message passes 2 GiB.
  int64_t RecvCounter() const { return recvCounter_; }
  int64_t SendCounter() const { return sendCounter_; }
  // Received bytes not yet taken by a read.
  std::string_view LineBuffer() const { return std::string_view(lineBuffer_).substr(lineOffset_); }

  // Options wait in a queue until a handle exists.
  void SetDelayedOption(const TSocketOption& option);
  void SetLinger(bool enable, int32_t linger);
  void SetSendTimeout(int32_t ms);
  void SetRecvTimeout(int32_t ms);
  void SetTimeout(int32_t ms);
  // Lets the OS gather the following sends into full segments until it is
  // turned off again, which sends what is held at once. For a burst of
  // sends that ends in a wait for the peer's answer.
  void SetSendCoalescing(bool on);

  void Bind(const std::string& ip, const std::string& port);
  virtual void Connect(const std::string& ip, const std::string& port);
  virtual void CloseSocket();
  virtual void AbortSocket();

  virtual int SendBuffer(const void* buffer, int length);
  // Any length: data longer than an int goes out in several SendBuffer
  // calls, never cut.
  void SendString(std::string_view data);
  virtual int RecvBuffer(void* buffer, int length);
  std::string RecvBufferStr(int length);
  std::string RecvPacket(int timeout);
  std::string RecvTerminated(int timeout, const std::string& terminator);
  std::string RecvString(int timeout);
  virtual int WaitingData();
  virtual bool CanRead(int timeout);
  bool CanReadEx(int timeout);
  virtual bool CanWrite(int timeout);
  void Purge();

  // Safe from any thread: raises StopFlag and ends a wait in progress at
  // once, so the operation fails with 10053 (connection aborted).
  void Interrupt();
  // The milliseconds left of the operation in progress (a receive, a send
  // or a handshake); -1 when it has no limit. For the TLS plug-in's waits.
  int RemainingMs() const;
  // Starts the deadline that RemainingMs counts down; -1 for none.
  void BeginDeadline(int timeoutMs);
  void ResetLastError();
  int SockCheck(int sockResult);
  void ExceptCheck();
  static std::string GetErrorDesc(int errorCode);
  virtual std::string GetErrorDescEx();

  std::string LocalName();
  std::string ResolveName(const std::string& name);
  void ResolveNameToIP(const std::string& name, std::vector<std::string>& ipList);
  int ResolvePort(const std::string& port);
  void GetSins();
  std::string GetLocalSinIP();
  std::string GetRemoteSinIP();
  int GetLocalSinPort();
  int GetRemoteSinPort();
  virtual os::SockType GetSocketType() { return os::SockType::None; }

 protected:
  void ReportStatus(THookSocketReason reason, const std::string& value);
  void SetLastError(int code);
  // Clears a raised StopFlag and fails the operation with 10053.
  bool TestStopFlag();
  // Forgets received bytes not yet read: before a TLS handshake, nothing
  // that came in plain text may pass for protected data.
  void DiscardReceived();
  // ResolveAddress: fills `sin`, answers LastError.
  int SetSin(os::Address& sin, const std::string& ip, const std::string& port);
  void CreateSocketFor(const os::Address& sin);
  // One send or receive on the connection; set LastError on failure.
  virtual int ChannelSend(const char* data, int length);
  virtual int ChannelRecv(char* data, int length);

 private:
  void ApplyOption(const TSocketOption& option);
  void ClearLineBuffer();
  // Drops the bytes already taken from the front of the buffer.
  void CompactLineBuffer();
  // A whole line already in the buffer, taken without a receive.
  bool TakeBufferedLine(const std::string& terminator, bool anyLineEnd, std::string& line);
  bool WaitReady(bool forWrite, int timeout);

  os::Handle socket_ = os::kInvalidHandle;
  int lastError_ = 0;
  std::string lastErrorDesc_;
  TSocketFamily family_ = SF_Any;
  TSocketFamily savedFamily_ = SF_Any;
  bool ip6used_ = false;
  bool nonBlockMode_ = false;
  bool bound_ = false;
  bool lastCR_ = false;
  bool lastLF_ = false;
  int64_t recvCounter_ = 0;
  int64_t sendCounter_ = 0;
  os::Handle waker_ = os::kInvalidHandle;
  uint32_t deadlineStart_ = 0;
  int deadlineMs_ = -1;
  // Bytes before lineOffset_ were already taken: lines are cut from a
  // buffered packet without moving the rest, so a packet of many short
  // lines costs time in proportion to its size.
  std::string lineBuffer_;
  size_t lineOffset_ = 0;
  std::vector<TSocketOption> pendingOptions_;
  os::Address localSin_;
  os::Address remoteSin_;
};

}  // namespace kurno::net
