#include "net/socket/tcp_socket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <cerrno>

namespace Network {
namespace {

class SocketDescriptorDefault final : public SocketDescriptor {
 public:
  explicit SocketDescriptorDefault(Common::FileDescriptor descriptor)
      : descriptor_(std::move(descriptor)) {}

  bool IsValid() const override { return static_cast<bool>(descriptor_); }
  unsigned Get() const override { return static_cast<unsigned>(descriptor_.Get()); }
  int GetSigned() const override { return descriptor_.Get(); }
  int Release() override { return descriptor_.Release(); }

 private:
  Common::FileDescriptor descriptor_;
};

iovec ToVector(std::span<const char> bytes) {
  return {const_cast<char*>(bytes.data()), bytes.size()};
}

msghdr ToMessage(std::span<iovec> vectors) {
  msghdr message{};
  message.msg_iov = vectors.data();
  message.msg_iovlen = vectors.size();
  return message;
}

}  // namespace

TCPSocket::TCPSocket(const char* host, std::uint32_t port, std::uint32_t milliseconds) {
  std::vector<SocketAddress> addresses;
  ResolveHost(addresses, host, AF_UNSPEC, SOCK_STREAM, 0, port, /*noFallback=*/false);
  for (const SocketAddress& address : addresses) {
    if (ConnectWithTimeout(*this, address, milliseconds)) break;
  }
}

void TCPSocket::Close() {
  ShutdownWrite();
  Socket::Close();
}

bool TCPSocket::SetNoDelay(bool noDelay) { return SetOption(IPPROTO_TCP, TCP_NODELAY, noDelay); }

bool TCPSocket::EnableKeepAlive() { return SetOption(SOL_SOCKET, SO_KEEPALIVE, 1); }

bool TCPSocket::SetOption(int level, int option, int value) {
  return IsOpen() && setsockopt(GetDescriptor(), level, option, &value, sizeof value) == 0;
}

bool TCPSocket::Send(std::string_view first, std::string_view second, std::string_view third) {
  iovec vectors[] = {ToVector(first), ToVector(second), ToVector(third)};
  const msghdr message = ToMessage(vectors);
  return IsOpen() && TEMP_FAILURE_RETRY(sendmsg(GetDescriptor(), &message, MSG_NOSIGNAL)) ==
                         std::ssize(first) + std::ssize(second) + std::ssize(third);
}

std::size_t TCPSocket::Receive(std::span<char> first, std::span<char> second, bool allowPartial) {
  if (!IsOpen()) return 0;
  iovec vectors[] = {ToVector(first), ToVector(second)};
  msghdr message = ToMessage(vectors);
  const ssize_t count =
      TEMP_FAILURE_RETRY(recvmsg(GetDescriptor(), &message, allowPartial ? 0 : MSG_WAITALL));
  return count > 0 ? static_cast<std::size_t>(count) : 0;
}

void TCPSocket::ShutdownWrite() {
  if (IsOpen()) shutdown(GetDescriptor(), SHUT_WR);
}

void TCPSocket::Detach(std::vector<std::uint8_t>& information,
                       std::unique_ptr<SocketDescriptor>& descriptor) {
  information.assign(1, 0);
  descriptor = std::make_unique<SocketDescriptorDefault>(Common::FileDescriptor(Release()));
}

}  // namespace Network
