#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <utility>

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
  // Of it, what the bodies of requests without a token that the host accepts may hold, so that a
  // token holder's body always finds room.
  std::uint64_t tokenFreeBodyBudget = 8 * 1024 * 1024;
  std::ptrdiff_t handlers = 8;           // Requests handled at once; the others wait.
  std::ptrdiff_t tokenFreeHandlers = 2;  // Of them, those without a token that the host accepts.
  // Open at once. Beyond it, one that ConnectionState lets close is closed, or else the new one.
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
  Places tokenFreePlaces{limits.tokenFreeHandlers};
  Budget bodies{limits.bodyBudget};
  Budget tokenFreeBodies{limits.tokenFreeBodyBudget};
};

// How a connection stands, for the server to choose one to close. Thread-safe.
//
// A stranger's connection (one that has never had a request with a token that the host accepts)
// may be closed whatever it waits for: its next request, the rest of a head, a place, or its client
// to close after the last answer. A token holder's may be closed only while it is idle: waiting
// for its next request with nothing of it buffered, for a place for a request without a token, or
// for its client to close. Neither is closed while its request is at work (its head read, its
// body arriving, its handler running, its answer going out), nor while a request with a token
// that the host accepts waits for a place.
class ConnectionState : Common::NonCopyable {
 public:
  // Of the connections that may be closed, the one with the lowest rank goes first: a stranger's
  // before a token holder's, then the one that has waited longest.
  using Rank = std::pair<bool, Deadline>;

  // From now on it waits for its client's next request, of which `arriving` says whether a part
  // has come already. A new connection starts so from when it is accepted, with nothing arrived.
  void AwaitRequest(bool arriving);
  // A part of the request awaited has come.
  void RequestArriving() { activity_ = Activity::kArriving; }
  // From now on it waits for a place for a request without a token, or for its client to close
  // after the last answer.
  void Wait() { AwaitRequest(/*arriving=*/false); }
  // Its request is at work.
  void Work() { activity_ = Activity::kWorking; }
  // It has had a request with a token that the host accepts.
  void HoldToken() { heldToken_ = true; }
  // Nothing while it may not be closed, or closes already.
  std::optional<Rank> Closable() const;

  // Ends its waits and shuts its socket down.
  void Close() { close_.request_stop(); }
  bool IsClosing() const { return close_.stop_requested(); }
  std::stop_token Closing() const { return close_.get_token(); }

 private:
  enum class Activity : std::uint8_t { kWaiting, kArriving, kWorking };

  // Written before the activity, read after it.
  std::atomic<Deadline::rep> since_ = Deadline::clock::now().time_since_epoch().count();
  std::atomic<Activity> activity_ = Activity::kWaiting;
  std::atomic<bool> heldToken_ = false;
  std::stop_source close_;
};

// Speaks HTTP/1.1 on the calling thread until the connection is over or closed.
//
// A request's head is read first. Its handler gets a body that is read from the connection when it
// first asks for it, so that a request refused on its head (no token, a bad one, a site that may
// not call the route) is answered without its body ever being read, and the connection is then
// closed. A request holds a place from when its head has been read until its answer is ready, but
// never while the connection waits for its client: it gives its place back while its body arrives.
// A transfer coding that does not end in chunked is refused with 400, as its body's end is unknown;
// one that ends in chunked but is more than chunked alone with 501, as its body would reach the
// handler still coded. The connection is closed after either.
void ServeConnection(Socket socket, ConnectionShared& shared, ConnectionState& state);

}  // namespace Host
