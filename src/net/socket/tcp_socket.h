#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "net/socket/socket.h"

namespace Network {

// A descriptor that was taken out of a socket. Destruction closes it.
// Not thread-safe: one thread at a time.
class SocketDescriptor : Common::NonCopyable {
 public:
  virtual ~SocketDescriptor() = default;

  virtual bool IsValid() const = 0;
  virtual unsigned Get() const = 0;
  virtual int GetSigned() const = 0;
  [[nodiscard]] virtual int Release() = 0;
};

// Like every socket, it belongs to one thread at a time.
class StreamSocket {
 public:
  virtual ~StreamSocket() = default;

  virtual bool SetNoDelay(bool noDelay) = 0;
  virtual bool EnableKeepAlive() = 0;
  // True when one system call sent all three. Raises no SIGPIPE.
  virtual bool Send(std::string_view first, std::string_view second, std::string_view third) = 0;
  // The number of bytes received; 0 on failure. Waits until both are full unless `allowPartial`.
  virtual std::size_t Receive(std::span<char> first, std::span<char> second, bool allowPartial) = 0;
  virtual void ShutdownWrite() = 0;
  // Gives the descriptor away, also when there is none. `information` becomes one zero byte.
  virtual void Detach(std::vector<std::uint8_t>& information,
                      std::unique_ptr<SocketDescriptor>& descriptor) = 0;
};

class TCPSocket final : public Socket, public StreamSocket {
 public:
  // Tries the host's addresses in order, each as ConnectWithTimeout does. See IsOpen.
  TCPSocket(const char* host, std::uint32_t port, std::uint32_t milliseconds);
  explicit TCPSocket(int descriptor) : Socket(descriptor) {}
  ~TCPSocket() override { Close(); }

  // The peer sees the end of the stream even when another process holds the descriptor too.
  void Close() override;

  bool SetNoDelay(bool noDelay) override;
  bool EnableKeepAlive() override;
  bool Send(std::string_view first, std::string_view second, std::string_view third) override;
  std::size_t Receive(std::span<char> first, std::span<char> second, bool allowPartial) override;
  void ShutdownWrite() override;
  void Detach(std::vector<std::uint8_t>& information,
              std::unique_ptr<SocketDescriptor>& descriptor) override;

 private:
  bool SetOption(int level, int option, int value);
};

}  // namespace Network
