#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <thread>

#include "host/platform/interval_count.h"
#include "host/server/connection.h"

namespace Host {

// The HTTP server. Each connection has a thread of its own, on which its handlers run, so a slow
// client holds up nobody else. At most `limits.handlers` requests are handled at once, and of them
// at most `limits.tokenFreeHandlers` without a token that the host accepts; beyond them, a request
// waits until another's answer is ready. So requests without a token, which any local user may
// send, always leave places to the token holders.
//
// At most `limits.connections` are open, not counting those that close already. A connection
// beyond them closes one that ConnectionState lets close: a stranger's first, whenever the host
// waits for its client, and only when there is none, a token holder's idle one; of each kind, the
// one that has waited longest. When none may be closed, or the new connection's thread cannot
// start, the new connection is closed at once instead, and a line says so at most once a second.
// The lines that a request without a token that the host accepts makes the host log are one record,
// written whole or counted whole, as TokenFreeLines says.
class Server : Common::NonCopyable {
 public:
  // Starts serving. The router must outlive the server.
  Server(Listener listener, const Router& router, ConnectionLimits limits = {},
         TokenCheck holdsToken = {});
  // Closes every connection. Waits for the handlers that are running and the requests that wait
  // for them, and sends their answers.
  ~Server();

 private:
  struct Tracked;

  void AcceptConnections();
  // Those that do not close already.
  static std::size_t Open(const std::list<Tracked>& connections);
  // False when no connection may be closed to make room for another beside the `open` ones.
  bool MakeRoom(std::list<Tracked>& connections, std::size_t open) const;
  // One line a second at most, with the number since the last one and why the one that brings it
  // was refused.
  void LogRefusal(int level, const std::string& reason);

  Listener listener_;
  ConnectionShared shared_;
  StopSignal stop_;
  IntervalCount refusals_{std::chrono::seconds(1)};  // Of the acceptor.
  std::jthread acceptor_;
};

}  // namespace Host
