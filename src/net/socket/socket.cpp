#include "net/socket/socket.h"

#include <fcntl.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace Network {
namespace {

bool FinishConnect(const Socket& socket, Deadline deadline) {
  int error = 0;
  socklen_t size = sizeof error;
  return WaitForEvent(socket, POLLOUT, deadline) &&
         getsockopt(socket.GetDescriptor(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

bool Connect(Socket& socket, const SocketAddress& address, std::uint32_t milliseconds) {
  const bool limited = milliseconds != 0;
  const Deadline deadline =
      limited ? Deadline::clock::now() + std::chrono::milliseconds(milliseconds) : Deadline::max();
  if (!SetNonBlocking(socket, limited)) return false;
  // An interrupted connect goes on in the background, like a non-blocking one.
  const bool connected =
      connect(socket.GetDescriptor(), address.Get(), address.length) == 0 ||
      ((errno == EINPROGRESS || errno == EINTR) && FinishConnect(socket, deadline));
  return connected && SetNonBlocking(socket, false);
}

}  // namespace

int CreateSocket(int family, int type, int protocol) {
  return socket(family, type | SOCK_CLOEXEC, protocol);
}

bool SetNonBlocking(Socket& socket, bool nonBlocking) {
  const int flags = fcntl(socket.GetDescriptor(), F_GETFL);
  if (flags < 0) return false;
  const int wanted = nonBlocking ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
  return wanted == flags || fcntl(socket.GetDescriptor(), F_SETFL, wanted) == 0;
}

bool WaitForEvent(const Socket& socket, short event, Deadline deadline) {
  for (;;) {
    const std::int64_t left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - Deadline::clock::now()).count();
    if (left <= 0) return false;
    pollfd entry{socket.GetDescriptor(), event, 0};
    const int count = poll(&entry, 1, static_cast<int>(std::min<std::int64_t>(left, INT_MAX)));
    if (count > 0) return (entry.revents & event) != 0;
    if (count < 0 && errno != EINTR) return false;
  }
}

bool ConnectWithTimeout(Socket& socket, const SocketAddress& address, std::uint32_t milliseconds) {
  socket.Attach(CreateSocket(address.GetFamily(), SOCK_STREAM, 0));
  if (Connect(socket, address, milliseconds)) return true;
  socket.Close();
  return false;
}

}  // namespace Network
