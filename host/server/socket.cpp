/*
 * Wraps the TCP sockets of the server so that every wait ends at a deadline or at a stop, save
 * that sending heeds only its deadline. StopSignal keeps an event descriptor for threads that poll
 * and a set of sockets for threads blocked in recv. A Socket enters that set when made and leaves
 * it before its descriptor closes. Listener checks and binds the endpoint, accepts Sockets tied to
 * the signal, and keeps a spare descriptor so that it can still refuse a connection when none is
 * left.
 */
#include "host/server/socket.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

#include <re2/re2.h>

#include "host/errors.h"

namespace Host {
namespace {

using namespace std::chrono_literals;

// The listener must not block: a connection that poll announced may be gone by the time of accept.
// Accepted sockets do block, and Receive relies on that for its timed waits.
constexpr int kListenerFlags = SOCK_NONBLOCK | SOCK_CLOEXEC;
constexpr int kConnectionFlags = SOCK_CLOEXEC;

struct Address {
  sockaddr* Get() { return reinterpret_cast<sockaddr*>(&storage); }

  // The host and the port, both numeric.
  std::pair<std::string, std::string> ToText() {
    char host[NI_MAXHOST] = "";
    char port[NI_MAXSERV] = "";
    getnameinfo(Get(), length, host, sizeof host, port, sizeof port,
                NI_NUMERICHOST | NI_NUMERICSERV);
    std::string_view text = host;
    constexpr std::string_view kMapped = "::ffff:";
    // An IPv4 client on an IPv6 socket is shown in its plain dotted form. Without a dot, what
    // follows the prefix is no IPv4 text, so it stays whole.
    if (text.starts_with(kMapped) && text.find('.') != std::string_view::npos) {
      text.remove_prefix(kMapped.size());
    }
    return {std::string(text), port};
  }

  sockaddr_storage storage{};
  // Starts as the room available; getsockname and accept4 overwrite it with the size of the
  // address they wrote.
  socklen_t length = sizeof storage;
};

using AddressInfo = std::unique_ptr<addrinfo, void (*)(addrinfo*)>;

// Nothing where the endpoint is not one that a Listener takes.
AddressInfo ReadEndpoint(const std::string& endpoint) {
  std::string v4;
  std::string v6;
  std::uint16_t port = 0;
  const addrinfo hints{.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV, .ai_socktype = SOCK_STREAM};
  addrinfo* address = nullptr;
  // Just one of the two groups matches and the other string stays empty, so joining them gives the
  // host. RE2 also fails the match when the port does not fit 16 bits, as with 70000.
  if (!RE2::FullMatch(endpoint, R"((?:([0-9.]+)|\[(.+)\]):([0-9]+))", &v4, &v6, &port) ||
      getaddrinfo((v4 + v6).c_str(), std::to_string(port).c_str(), &hints, &address) != 0) {
    return {nullptr, freeaddrinfo};
  }
  return {address, freeaddrinfo};
}

AddressInfo ParseEndpoint(const std::string& endpoint) {
  AddressInfo address = ReadEndpoint(endpoint);
  if (!address) throw Failure("'" + endpoint + "' is not a numeric ADDRESS:PORT");
  return address;
}

// Of an IPv4 address in host order: whether it is a broadcast address of this machine's networks,
// as the interface gives it or with all the bits of the host set where the network has hosts.
bool IsBroadcastOfThisMachine(std::uint32_t address) {
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) != 0) return false;
  const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owned(interfaces, freeifaddrs);
  const auto ipv4 = [](const sockaddr* given) -> std::optional<std::uint32_t> {
    if (given == nullptr || given->sa_family != AF_INET) return std::nullopt;
    return ntohl(reinterpret_cast<const sockaddr_in*>(given)->sin_addr.s_addr);
  };
  for (const ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next) {
    const std::optional<std::uint32_t> own = ipv4(entry->ifa_addr);
    const std::optional<std::uint32_t> mask = ipv4(entry->ifa_netmask);
    // Interfaces without an address, or with one of another family, end here.
    if (!own || !mask) continue;
    // Networks of one or two addresses have no broadcast address of their own.
    const std::uint32_t hostBits = ~*mask;
    // A 24-bit mask leaves hostBits = 255, so an own address ending in .5 gives a broadcast
    // address ending in .255. Masks of 31 and 32 bits leave 1 and 0 and are passed over.
    if (hostBits > 1 && (*own | hostBits) == address) return true;
    // The flag is tested first, since on a point-to-point interface the same field holds the
    // peer's address.
    if ((entry->ifa_flags & IFF_BROADCAST) != 0 && ipv4(entry->ifa_broadaddr) == address) {
      return true;
    }
  }
  return false;
}

// Whether a client can reach no socket that takes the address, though the system lets one take
// it: a broadcast or multicast address, also in its IPv4-mapped form.
bool IsBroadcastOrMulticast(const addrinfo& endpoint) {
  std::uint32_t ipv4 = 0;
  if (endpoint.ai_family == AF_INET6) {
    const in6_addr& address = reinterpret_cast<const sockaddr_in6*>(endpoint.ai_addr)->sin6_addr;
    if (IN6_IS_ADDR_MULTICAST(&address)) return true;
    if (!IN6_IS_ADDR_V4MAPPED(&address)) return false;
    // The last four of the sixteen bytes are the IPv4 address in network order, as in the other
    // branch, so one ntohl serves both.
    std::memcpy(&ipv4, &address.s6_addr[12], sizeof ipv4);
  } else {
    ipv4 = reinterpret_cast<const sockaddr_in*>(endpoint.ai_addr)->sin_addr.s_addr;
  }
  ipv4 = ntohl(ipv4);
  return ipv4 == INADDR_BROADCAST || IN_MULTICAST(ipv4) || IsBroadcastOfThisMachine(ipv4);
}

void Enable(const Common::FileDescriptor& socket, int level, int option) {
  const int on = 1;
  setsockopt(socket.Get(), level, option, &on, sizeof on);
}

// Reads errno, so no other call may come between the failed one and this.
bool ShouldRetry() { return errno == EAGAIN || errno == EINTR; }

// The failures of accept that a connection closed elsewhere mends.
bool LacksRoom(int error) {
  return error == EMFILE || error == ENFILE || error == ENOMEM || error == ENOBUFS;
}

// The whole milliseconds until the deadline, rounded up and at most INT_MAX.
std::chrono::milliseconds TimeLeft(Deadline deadline) {
  // Rounding down would turn the last 0.3 ms into 0, which callers take for a deadline that has
  // passed.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Deadline::clock::now());
  return std::min<std::chrono::milliseconds>(left, std::chrono::milliseconds(INT_MAX));
}

// True when one of the descriptors became ready before the deadline.
bool PollUntil(std::span<pollfd> watched, Deadline deadline) {
  // A poll that ends with nothing ready may have been interrupted, or cut short by the INT_MAX
  // limit (about 24 days), so the time left is worked out anew.
  for (;;) {
    const auto left = TimeLeft(deadline);
    if (left <= 0ms) return false;
    if (poll(watched.data(), watched.size(), static_cast<int>(left.count())) > 0) return true;
  }
}

}  // namespace

StopSignal::StopSignal() : event_(eventfd(0, EFD_CLOEXEC)) {
  if (!event_) throw SystemFailure("cannot make an event descriptor");
}

void StopSignal::Raise() {
  // Set before the sockets are gone through: one that Watch adds after the loop then finds the
  // flag set, and one added before is in the loop.
  raised_ = true;
  // The count is not read back here, so the descriptor stays readable and later waits end at once
  // too.
  eventfd_write(event_.Get(), 1);
  const Common::ScopedLock lock(mutex_);
  // Only the reading side is shut, which wakes a blocked recv yet lets an answer still go out.
  for (const int socket : watched_) shutdown(socket, SHUT_RD);
}

void StopSignal::Watch(int socket) const {
  const Common::ScopedLock lock(mutex_);
  watched_.insert(socket);
  // Raise may have missed it.
  if (raised_) shutdown(socket, SHUT_RD);
}

void StopSignal::Forget(int socket) const {
  const Common::ScopedLock lock(mutex_);
  watched_.erase(socket);
}

bool StopSignal::WaitUntilReady(int descriptor, short events, Deadline deadline) const {
  // poll skips a negative descriptor, so with -1 this is a sleep that a stop cuts short. When both
  // are ready, the stop wins.
  pollfd watched[] = {{event_.Get(), POLLIN, 0}, {descriptor, events, 0}};
  return PollUntil(watched, deadline) && watched[0].revents == 0;
}

Socket::Socket(Common::FileDescriptor descriptor, std::string peer, const StopSignal& stop)
    : descriptor_(std::move(descriptor)), peer_(std::move(peer)), stop_(stop) {
  stop_.Watch(descriptor_.Get());
}

// The descriptor keeps its number and so its entry in the watched set. The source is left without
// one, and its destructor then forgets nothing.
Socket::Socket(Socket&& other) noexcept
    : descriptor_(std::move(other.descriptor_)),
      peer_(std::move(other.peer_)),
      stop_(other.stop_),
      readWait_(other.readWait_) {}

Socket::~Socket() {
  // Runs before the member closes the descriptor. Afterwards the system may give the number to a
  // new connection, which Raise would shut down or this would wrongly drop.
  if (descriptor_) stop_.Forget(descriptor_.Get());
}

bool Socket::LimitReadWait(Deadline deadline) {
  const auto left = TimeLeft(deadline);
  // Also keeps a zero from reaching SO_RCVTIMEO, where it would mean waiting without limit.
  if (left <= 0ms) return false;
  if (left != readWait_) {
    // 1500 ms becomes 1 second and 500000 microseconds.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    const timeval wait{.tv_sec = seconds.count(),
                       .tv_usec = std::chrono::microseconds(left - seconds).count()};
    if (setsockopt(descriptor_.Get(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait) != 0) {
      return false;
    }
    readWait_ = left;
  }
  return true;
}

std::size_t Socket::Receive(std::span<char> buffer, int flags, Deadline deadline) {
  // A timed-out recv fails with EAGAIN and comes back here, where the deadline decides. The end of
  // the stream, a passed deadline, a stop and an error all give 0, so callers cannot tell them
  // apart.
  while (!stop_.IsRaised() && LimitReadWait(deadline)) {
    const ssize_t count = recv(descriptor_.Get(), buffer.data(), buffer.size(), flags);
    if (count >= 0) return count;
    if (!ShouldRetry()) break;
  }
  return 0;
}

std::size_t Socket::Read(std::span<char> buffer, Deadline deadline) {
  return Receive(buffer, 0, deadline);
}

bool Socket::AwaitInput(Deadline deadline) {
  char first;
  // Peeking leaves the byte for the next Read.
  return Receive({&first, 1}, MSG_PEEK, deadline) != 0;
}

bool Socket::HasInput() const {
  char first;
  return recv(descriptor_.Get(), &first, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

std::optional<std::size_t> Socket::Write(std::string_view bytes) {
  for (;;) {
    const ssize_t count =
        send(descriptor_.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (count >= 0) return count;
    // 0 means no room at present, for which AwaitRoom waits; nullopt means that the connection
    // failed. A positive count may be less than what was given.
    if (errno == EAGAIN) return 0;
    if (errno != EINTR) return std::nullopt;
  }
}

bool Socket::AwaitRoom(Deadline deadline) {
  pollfd writable{descriptor_.Get(), POLLOUT, 0};
  return PollUntil({&writable, 1}, deadline);
}

void Socket::Drain(Deadline deadline) {
  // Tells the client that the answer is complete, then reads what it still sends. Closing with
  // unread input could reset the connection and lose the end of the answer.
  shutdown(descriptor_.Get(), SHUT_WR);
  char discarded[16384];
  while (Read(discarded, deadline) != 0) {
  }
}

bool IsNumericEndpoint(const std::string& endpoint) { return ReadEndpoint(endpoint) != nullptr; }

// The descriptor stays open, so its number cannot pass to another connection while a thread still
// uses it.
void Socket::Shutdown() const { shutdown(descriptor_.Get(), SHUT_RDWR); }

Listener::Listener(const std::string& endpoint, std::span<const ListenRemedy> remedies) {
  const auto address = ParseEndpoint(endpoint);
  if (IsBroadcastOrMulticast(*address)) {
    // Set by hand so that this refusal takes the same path as a failed bind, remedies included.
    errno = EADDRNOTAVAIL;
  } else {
    descriptor_.Reset(socket(address->ai_family, SOCK_STREAM | kListenerFlags, 0));
  }
  // Has to come before bind, which could otherwise fail while connections of an earlier run linger
  // in TIME_WAIT.
  if (descriptor_) Enable(descriptor_, SOL_SOCKET, SO_REUSEADDR);
  if (!descriptor_ || bind(descriptor_.Get(), address->ai_addr, address->ai_addrlen) != 0 ||
      listen(descriptor_.Get(), SOMAXCONN) != 0) {
    const auto remedy = std::ranges::find(remedies, errno, &ListenRemedy::error);
    const Common::Error failure = SystemFailure("cannot listen on " + endpoint);
    if (remedy == remedies.end()) throw failure;
    throw Failure(Common::ConvertToUtf8(failure.GetText()) + std::string(remedy->words));
  }
  spare_.Reset(fcntl(descriptor_.Get(), F_DUPFD_CLOEXEC, 0));
}

std::string Listener::Endpoint() const {
  Address address;
  // Asks the system, so an endpoint given with port 0 shows the port really assigned.
  getsockname(descriptor_.Get(), address.Get(), &address.length);
  const auto [host, port] = address.ToText();
  return (host.find(':') == std::string::npos ? host : '[' + host + ']') + ':' + port;
}

std::optional<Socket> Listener::Accept(const StopSignal& stop, int& lacking) {
  // With no socket returned, 0 tells the caller that the server stops; otherwise this is the errno
  // for the lack of room, and the connection is still queued.
  lacking = 0;
  while (stop.WaitUntilReady(descriptor_.Get(), POLLIN, Deadline::max())) {
    Address peer;
    Common::FileDescriptor connection(
        accept4(descriptor_.Get(), peer.Get(), &peer.length, kConnectionFlags));
    if (connection) {
      Enable(connection, IPPROTO_TCP, TCP_NODELAY);
      return Socket(std::move(connection), peer.ToText().first, stop);
    }
    if (LacksRoom(errno)) {
      lacking = errno;
      return std::nullopt;
    }
    // The connection may stay queued, so do not spin on it.
    if (!ShouldRetry()) stop.WaitUntilReady(-1, 0, Deadline::clock::now() + 50ms);
  }
  return std::nullopt;
}

// The connection is closed before the spare is made again: a process at its limit has room for
// one of the two only, and the spare must be there for the next refusal.
bool Listener::Refuse() {
  spare_.Reset();
  // The temporary closes the accepted connection at the end of this statement, before the spare is
  // duplicated again.
  const bool refused = static_cast<bool>(
      Common::FileDescriptor(accept4(descriptor_.Get(), nullptr, nullptr, kConnectionFlags)));
  spare_.Reset(fcntl(descriptor_.Get(), F_DUPFD_CLOEXEC, 0));
  return refused;
}

}  // namespace Host
