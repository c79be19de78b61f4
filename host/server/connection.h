#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>

#include "host/server/router.h"
#include "host/server/shares.h"
#include "host/server/socket.h"

namespace Host {

// As many connections as the process's descriptor limit leaves room for, beside the host's own
// files.
std::size_t DefaultConnections();

struct ConnectionLimits {
  std::uint32_t headerBytes = 32 * 1024;  // Beyond it: 431.
  std::uint64_t bodyBytes = 1024 * 1024;  // Beyond it: 413.
  // What the bodies being read may hold together. A body that would pass it gets 503, unread.
  std::uint64_t bodyBudget = 32 * 1024 * 1024;
  std::ptrdiff_t handlers = 8;           // Requests handled at once; the others wait.
  std::ptrdiff_t tokenFreeHandlers = 2;  // Of them, those without a token that the host accepts.
  // Open at once. Beyond it, the connection that has waited longest for its client is closed.
  std::size_t connections = DefaultConnections();
  // How long a client may stay idle, take to send a request, or take to read an answer.
  std::chrono::milliseconds patience = std::chrono::seconds(30);
};

// True when the request carries a token that the host accepts. It only says whose places the
// request waits for; whether the token grants the route is the handler's to judge. Thread-safe.
using TokenCheck = std::function<bool(const Http::Headers& headers)>;

// What the connections of a server share. Thread-safe.
struct ConnectionShared : Common::NonCopyable {
  // Without a check, every request counts as one with a token.
  ConnectionShared(const Router& routes, ConnectionLimits bounds, TokenCheck check)
      : router(routes), limits(bounds), holdsToken(std::move(check)) {}

  const Router& router;
  const ConnectionLimits limits;
  const TokenCheck holdsToken;
  Places places{limits.handlers};
  Places tokenFreeShare{limits.tokenFreeHandlers};
  Budget bodies{limits.bodyBudget};
};

// How a connection stands, for the server to choose one to close. Thread-safe.
class ConnectionState : Common::NonCopyable {
 public:
  // From now on it waits: for its client, or for a place.
  void Wait() { since_ = Deadline::clock::now().time_since_epoch().count(); }
  // A handler works on its request, which is then not to be closed.
  void Work() { since_ = kWorking; }
  // When its wait began; nothing while it works.
  std::optional<Deadline> WaitingSince() const;

  // Ends its waits and shuts its socket down.
  void Close() { close_.request_stop(); }
  bool IsClosing() const { return close_.stop_requested(); }
  std::stop_token Closing() const { return close_.get_token(); }

 private:
  static constexpr Deadline::rep kWorking = Deadline::rep{-1};

  std::atomic<Deadline::rep> since_ = Deadline::clock::now().time_since_epoch().count();
  std::stop_source close_;
};

// Speaks HTTP/1.1 on the calling thread until the connection is over or closed.
//
// A request's head is read first. Its handler gets a body that is read from the connection when it
// first asks for it, so that a request refused on its head (no token, a bad one, a site that may
// not call the route) is answered without its body ever being read, and the connection is then
// closed. A request holds a place from when its head has been read until its answer is ready, but
// never while the connection waits for its client: it gives its place back while its body arrives.
void ServeConnection(Socket socket, ConnectionShared& shared, ConnectionState& state);

}  // namespace Host
