// Host texts to socket addresses and back. Thread-safe. Failure shows only in the results.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Network {

struct SocketAddress {
  const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(bytes); }
  int GetFamily() const { return Get()->sa_family; }

  alignas(sockaddr_storage) char bytes[sizeof(sockaddr_un)] = {};
  std::uint32_t length = 0;
};

// Replaces the list by what the system resolver gives or, when that fails, by the IPv4 address of
// the NetBIOS name. For AF_UNIX the host is the socket's path. 0 stands for any family, type or
// protocol and for no port. True when there is an address.
bool ResolveHost(std::vector<SocketAddress>& addresses, const char* host, int family, int type,
                 int protocol, std::uint32_t port, bool noFallback);

// ResolveHost for streams, on a pool thread that is abandoned after the time-out (Common::kInfinite
// for none). Changes the list only on success. Throws Common::Error when no thread can be started.
bool ResolveHostWithTimeout(std::vector<SocketAddress>& addresses, std::uint32_t milliseconds,
                            const char* host, std::uint32_t port);

// Writes the host, or the path of a local socket, with a final NUL. False when it does not fit.
bool SocketAddressToHost(const SocketAddress& address, char* buffer, std::size_t size,
                         bool resolveName);

}  // namespace Network
