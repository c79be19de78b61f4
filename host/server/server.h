#pragma once

#include <condition_variable>
#include <cstddef>
#include <list>
#include <string>
#include <thread>

#include "host/platform/interval_count.h"
#include "host/server/connection.h"

namespace Host {

// The HTTP server. Each connection has a thread to itself, on which its handlers run, so a slow
// client holds up nobody else; a thread whose connection is over serves the next. At most
// `limits.handlers` requests are handled at once, and of them at most `limits.tokenFreeHandlers`
// without a token that the host accepts; beyond them, a request waits until another's answer is
// ready. So requests without a token, which any local user may send, always leave places to the
// token holders.
//
// At most `limits.connections` are open, not counting those that close already. A connection
// beyond them closes one that ConnectionState lets close: a stranger's first, whenever the host
// waits for its client, and only when there is none, a token holder's idle one; of each kind, the
// one that has waited longest. A connection that the host cannot hold, as its thread cannot start
// or no descriptor or memory is left to accept it, closes one by the same rule, and is taken once
// the thread of the one closed has let go of what it held (waiting as long as `limits.patience`
// for it, and then closing the next). When none may be closed, the new connection is closed at
// once instead, and a line says so at most once a second, with the number since the last such
// line, and once more as the server stops for those since; for one that the host cannot hold, it
// also says how many connections threads still serve, open or not, as they hold what it lacks.
// The lines that a request without a token that the host accepts makes the host log are one
// record, written whole or counted whole, as TokenFreeLines says.
class Server : Common::NonCopyable {
 public:
  // Starts serving. The router must outlive the server.
  Server(Listener listener, const Router& router, ConnectionLimits limits = {},
         TokenCheck holdsToken = {});
  // Closes every connection. Waits for the handlers that are running and the requests that wait
  // for them, and sends their answers.
  ~Server();

  // The connections that the acceptor keeps track of: those whose threads have yet to let go of
  // them, and those let go since it last took a connection, which it then drops. Thread-safe.
  std::size_t TrackedConnections() const;

 private:
  struct Tracked;
  struct Worker;

  void AcceptConnections();
  // Serves the connections that the acceptor gives it until the server stops.
  void Work(Worker& worker);
  // Drops those whose threads have let go of them.
  void Prune(std::list<Tracked>& connections);
  // Of the connections, those that neither close already nor are over.
  static std::size_t Open(const std::list<Tracked>& connections);
  // Of the connections, those whose threads have yet to let go of them.
  std::size_t Served(const std::list<Tracked>& connections);
  // The one that ConnectionState lets close first, closed; nothing when none may be.
  static Tracked* CloseFirst(std::list<Tracked>& connections);
  // False when no connection may be closed to make room for another beside the `open` ones.
  bool MakeRoom(std::list<Tracked>& connections, std::size_t open) const;
  // For a connection that the host cannot hold: closes one and waits until its thread has let go of
  // what it held, or the patience has run out. False when none may be closed.
  bool MakeRoomAndAwait(std::list<Tracked>& connections);
  // A thread free to serve a connection, started if none is; nothing, with `failure` set, when
  // none can start.
  Worker* FreeWorker(std::list<Worker>& workers, std::string& failure);
  // One line a second at most, with the number since the last one and why the last of them was
  // refused; those of the last second are written when the server stops.
  void LogRefusal(int level, const std::string& reason);
  // The line that counts `count` refusals, with why the last was refused, when there are some.
  void WriteRefusals(std::size_t count) const;

  Listener listener_;
  ConnectionShared shared_;
  StopSignal stop_;
  // Of the acceptor: the refusals since the last line that counts them, and the last one's level
  // and reason.
  IntervalCount refusals_{shared_.limits.refusalLines};
  std::pair<int, std::string> lastRefusal_;
  // Over the connections that the workers serve: which serves which, and which have let go.
  mutable Common::PlainMutex mutex_;
  std::condition_variable letGo_;  // A connection's thread has let go of it, or the server stops.
  // The connections given to threads, until they have let go of them. The acceptor alone changes
  // them, under the mutex, and reads them without it.
  std::list<Tracked> connections_;
  std::jthread acceptor_;
};

}  // namespace Host
