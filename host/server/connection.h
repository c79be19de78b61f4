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

// As many connections as this process can hold by CountConnections (host/server/capacity.h),
// counted once, at the first call, which the host makes at its start. Limits that change later, or
// that the count cannot know, the server meets by making room.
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
  // How often at most a line counts the new connections refused.
  std::chrono::milliseconds refusalLines = std::chrono::seconds(1);
};

// When the request carries a token that the host accepts, until when it is accepted: from that
// instant of the server's clock on, the token is refused. Nothing when it carries none that the
// host accepts. It only says whose places the request waits for, and whose its connection is;
// whether the token grants the route is the handler's to judge. Thread-safe.
using TokenCheck = std::function<std::optional<Deadline>(const Http::Headers& headers)>;

// What the connections of a server share. Thread-safe.
struct ConnectionShared : Common::NonCopyable {
  // Without a check, every request counts as one with a token that is accepted for ever.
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

// How a connection stands, for the server to choose one to close. Thread-safe: the connection's
// own thread tells it how the connection stands, any thread may close it.
//
// A connection is a token holder's while the token of its last request judged is still accepted,
// and a stranger's otherwise: from when it is accepted, after any request without a token that the
// host accepts, and from when that token expires, whatever the connection waits for then; a request
// refused on its head, or whose method no route serves, counts as one without. A stranger's may be
// closed whenever the host waits for its client or for its turn, and only not while the host works
// on its request (judges its head, runs its handler, writes its answer). The host waits for its
// client to take an answer only from when the socket can take no more of it. A token holder's may
// be closed only while it waits for its client with no request under way: for its next request,
// nothing of which has come, or for its client to close after the last answer. What has reached
// its socket has come, though its thread has yet to read it.
//
// Each request is either run or closed, never both, and one that has run is answered, a
// stranger's too, unless its client does not take the answer: the server closes a connection only
// if it still stands as when the server looked at it, and the thread judges a head, or goes on from
// a wait, only if its connection is not closing, each in one atomic step.
class ConnectionState : Common::NonCopyable {
 public:
  // A stranger's connection may be closed while the host waits for its client or its request's
  // turn, and while the head of its request arrives, also as its thread takes in what a read
  // brought; a token holder's only while the host waits for its next request and nothing of it has
  // come. Of the connections that may be closed, the one with the lowest rank goes first: a
  // stranger's before a token holder's, then the one whose last answer began to go out first (or
  // that was accepted first, when it has had none).
  using Rank = std::pair<bool, Deadline>;

  // How a connection that may be closed stood when the server looked at it.
  struct Look {
    Rank rank;
    std::uint32_t flags;  // For Close.
  };

  // While it lives, the host waits for the connection's client (to send, to take an answer, to
  // close) or for the request's turn. Its thread makes one at a time.
  class Waiting : Common::NonCopyable {
   public:
    explicit Waiting(ConnectionState& state) : state_(state) { state_.Change(kWaiting, 0); }
    ~Waiting() {
      if (!left_) state_.Change(0, kWaiting);
    }

    // Ends the wait. False when the connection closes: its thread then acts on nothing that the
    // wait brought (bytes read, room to write, a place taken).
    [[nodiscard]] bool Leave() {
      left_ = true;
      return state_.Change(0, kWaiting);
    }

   private:
    ConnectionState& state_;
    bool left_ = false;
  };

  // A part of a request has come. It is under way until its answer has been sent.
  void BeginRequest() { Change(kUnderWay, 0); }
  // The answer, which began to go out at `answered`, has been sent, and `nextRead` bytes of what
  // follows it have been read already. Until the next request begins, the connection waits for it
  // or for its client to close, since `answered`: a client that has its answer and goes on to
  // another connection finds this one the longer idle, however late its thread comes here. Where
  // something of the next has been read, as behind a pipelined request, that one is under way
  // from now on.
  void EndRequest(std::size_t nextRead, Deadline answered);
  // The head of the request under way has been judged: until when the token that it carries is
  // accepted, or nothing when it carries none that the host accepts. From now on the host works on
  // the request. False, and nothing judged, when the connection closes: the request is not run.
  // Never while its thread waits.
  [[nodiscard]] bool Judge(std::optional<Deadline> acceptedUntil);
  // Whether the token of the last request judged is still accepted at `now`.
  bool HoldsToken(Deadline now) const;
  // Nothing while it may not be closed at `now`, or closes already.
  std::optional<Look> Closable(Deadline now) const;

  // The connection's socket, from when its thread starts until just before the socket closes:
  // what it holds is seen, and it is shut down on Close, also when it was closed before.
  void Attach(const Socket& socket);
  void Detach();

  // Where it still stands as the look found it: ends its waits, shuts its socket down and returns
  // true. False, with nothing changed, where its thread has changed how it stands since.
  [[nodiscard]] bool Close(const Look& look);
  bool IsClosing() const { return (flags_ & kClosing) != 0; }
  std::stop_token Closing() const { return close_.get_token(); }

  // Its thread is done with its socket, which closes at once: it counts no longer.
  void End() { over_ = true; }
  bool IsOver() const { return over_; }

 private:
  // So that one read sees the whole of how it stands. Each change of its thread adds kChange as
  // well, so that two reads that are equal saw no change between them. kClosing is set once, by
  // Close, and no change of its thread follows it.
  enum Flag : std::uint32_t {
    kWaiting = 1,
    kUnderWay = 2,
    kJudged = 4,
    kClosing = 8,
    kChange = 16
  };
  // Sets the flags `on` and clears those `off`. False, with nothing changed, once it closes.
  bool Change(std::uint32_t on, std::uint32_t off);
  // Whether something has reached its socket that its thread has yet to read.
  bool HasInput() const;

  // Both written before the flags, read after them.
  std::atomic<Deadline::rep> since_ = Deadline::clock::now().time_since_epoch().count();
  // A stranger's until a request with an accepted token is judged.
  std::atomic<Deadline::rep> acceptedUntil_ = Deadline::min().time_since_epoch().count();
  // From its acceptance it waits for its client.
  std::atomic<std::uint32_t> flags_ = kWaiting;
  std::atomic<bool> over_ = false;
  std::stop_source close_;
  mutable Common::PlainMutex mutex_;
  const Socket* socket_ ZQM_GUARDED_BY(mutex_) = nullptr;
};

// Speaks HTTP/1.1 on the calling thread until the connection is over or closed.
//
// A request's head is read first. Its handler gets a body that is read from the connection when it
// first asks for it, so that a request refused on its head (no token, a bad one, a site that may
// not call the route) is answered without its body ever being read, and the connection is then
// closed. A request holds a place from when its head has been read until its answer is ready, but
// never while the connection waits for its client: it gives its place back while its body arrives.
// A handler whose connection is closed while its body arrives sees the read fail, and its request
// gets no answer; a request whose body could not be read is the connection's last. The head (up to
// its empty line), each line of a chunked body (up to its CRLF) and the trailer section (its fields
// and its empty line) may each hold `headerBytes` alone, however their bytes arrive; beyond it:
// 431. A transfer coding that does not end in chunked is refused with 400, as its body's end is
// unknown; one that ends in chunked but is more than chunked alone with 501, as its body would
// reach the handler still coded. The connection is closed after either. `state` is ended just
// before the socket closes.
void ServeConnection(Socket socket, ConnectionShared& shared, ConnectionState& state);

}  // namespace Host
