// Sockets belong to one thread at a time. Failure shows only in the results.
#pragma once

#include <chrono>
#include <cstdint>

#include "common/non_copyable.h"
#include "common/system/file_descriptor.h"
#include "net/socket/resolve.h"

namespace Network {

// Owns a socket's descriptor, or none (-1).
class Socket : Common::NonCopyable {
 public:
  explicit Socket(int descriptor = -1) : descriptor_(descriptor) {}
  virtual ~Socket() = default;

  bool IsOpen() const { return static_cast<bool>(descriptor_); }
  int GetDescriptor() const { return descriptor_.Get(); }
  void Attach(int descriptor) { descriptor_.Reset(descriptor); }
  virtual void Close() { descriptor_.Reset(); }

 protected:
  [[nodiscard]] int Release() { return descriptor_.Release(); }

 private:
  Common::FileDescriptor descriptor_;
};

// A descriptor that is closed on exec, or -1.
int CreateSocket(int family, int type, int protocol);

bool SetNonBlocking(Socket& socket, bool nonBlocking);

using Deadline = std::chrono::steady_clock::time_point;

// True when poll reports the event before the deadline. Signals do not end the wait.
bool WaitForEvent(const Socket& socket, short event, Deadline deadline);

// Gives the socket a connected, blocking descriptor, or leaves it without one. A time-out of 0
// waits as long as the system does.
bool ConnectWithTimeout(Socket& socket, const SocketAddress& address, std::uint32_t milliseconds);

}  // namespace Network
