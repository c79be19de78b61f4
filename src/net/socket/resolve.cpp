#include "net/socket/resolve.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "common/diagnostics/trace.h"
#include "common/thread/event.h"
#include "common/thread/thread_pool.h"
#include "platform/netbios.h"

namespace Network {
namespace {

constexpr std::uint32_t kTraceFacility = 3;

// Shared by the caller and the worker, either of which may finish first.
struct ResolveArgs {
  std::string host;
  bool result = false;
  std::vector<SocketAddress> addresses;
  Common::Event done{/*manualReset=*/false, /*initiallySignalled=*/false};
};

void Append(std::vector<SocketAddress>& addresses, const void* bytes, std::size_t length) {
  if (length > sizeof(SocketAddress::bytes)) return;
  SocketAddress& address = addresses.emplace_back();
  std::memcpy(address.bytes, bytes, length);
  address.length = static_cast<std::uint32_t>(length);
}

void AppendLocal(std::vector<SocketAddress>& addresses, std::string_view path) {
  sockaddr_un local{};
  // A path that was cut would name another socket.
  if (path.size() >= sizeof local.sun_path) return;
  local.sun_family = AF_UNIX;
  path.copy(local.sun_path, path.size());
  Append(addresses, &local, sizeof local);
}

bool AppendResolved(std::vector<SocketAddress>& addresses, const char* host, const addrinfo* hints,
                    std::uint32_t port) {
  const std::string service = std::to_string(port);
  addrinfo* first = nullptr;
  if (getaddrinfo(host, port != 0 ? service.c_str() : nullptr, hints, &first) != 0) return false;
  const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(first, freeaddrinfo);
  for (const addrinfo* entry = first; entry != nullptr; entry = entry->ai_next) {
    Append(addresses, entry->ai_addr, entry->ai_addrlen);
  }
  return true;
}

void AppendNetbios(std::vector<SocketAddress>& addresses, const char* host, std::uint32_t port) {
  std::string dotted;
  if (!LinuxEx::ResolveNetbiosName(host, dotted)) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = inet_addr(dotted.c_str());
  if (address.sin_addr.s_addr != INADDR_NONE) Append(addresses, &address, sizeof address);
}

std::string_view GetLocalPath(const SocketAddress& address) {
  std::string_view path(address.bytes, std::min<std::size_t>(address.length, sizeof address.bytes));
  path.remove_prefix(std::min(path.size(), offsetof(sockaddr_un, sun_path)));
  if (path.starts_with('\0')) path.remove_prefix(1);  // An abstract name.
  return path.substr(0, path.find('\0'));
}

}  // namespace

bool ResolveHost(std::vector<SocketAddress>& addresses, const char* host, int family, int type,
                 int protocol, std::uint32_t port, bool noFallback) {
  addresses.clear();
  if (host == nullptr || *host == '\0') return false;

  addrinfo hints{};
  hints.ai_family = family;
  hints.ai_socktype = type;
  hints.ai_protocol = protocol;
  const bool hasHints = family != 0 || type != 0 || protocol != 0;

  if (family == AF_UNIX) {
    AppendLocal(addresses, host);
  } else if (!AppendResolved(addresses, host, hasHints ? &hints : nullptr, port) && !noFallback) {
    AppendNetbios(addresses, host, port);
  }
  return !addresses.empty();
}

bool ResolveHostWithTimeout(std::vector<SocketAddress>& addresses, std::uint32_t milliseconds,
                            const char* host, std::uint32_t port) {
  const auto args = std::make_shared<ResolveArgs>();
  args->host = Common::ViewOf(host);
  Common::CreateThread([args, port] {
    args->result = ResolveHost(args->addresses, args->host.c_str(), AF_UNSPEC, SOCK_STREAM, 0, port,
                               /*noFallback=*/false);
    args->done.Set();
    return 0U;
  });

  const bool finished = args->done.Wait(milliseconds);
  if (!finished || !args->result) {
    Common::TraceMessage(Common::kLogError, kTraceFacility, 0,
                         finished ? "DNS resolve failed" : "DNS resolve timed out");
    return false;
  }
  addresses = args->addresses;
  return true;
}

bool SocketAddressToHost(const SocketAddress& address, char* buffer, std::size_t size,
                         bool resolveName) {
  if (address.GetFamily() != AF_UNIX) {
    return getnameinfo(address.Get(), address.length, buffer, static_cast<socklen_t>(size), nullptr,
                       0, resolveName ? 0 : NI_NUMERICHOST) == 0;
  }
  const std::string_view path = GetLocalPath(address);
  if (path.size() >= size) return false;
  buffer[path.copy(buffer, path.size())] = '\0';
  return true;
}

}  // namespace Network
