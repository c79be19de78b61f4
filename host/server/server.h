#pragma once

#include <list>
#include <thread>

#include "host/server/connection.h"

namespace Host {

// The HTTP server. Each connection has a thread of its own, on which its handlers run, so a slow
// client holds up nobody else. At most `limits.handlers` requests are handled at once, and of them
// at most `limits.tokenFreeHandlers` without a token that the host accepts; beyond them, a request
// waits until another's answer is ready. So requests without a token, which any local user may
// send, always leave places to the token holders.
//
// At most `limits.connections` are open. A connection beyond them closes an idle one, as
// ConnectionState ranks them: never one whose request is under way, and one that never sent a
// token that the host accepts before one that did. When none is idle, the new connection is closed
// at once instead.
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
  // False when no connection may be closed to make room for another.
  bool MakeRoom(std::list<Tracked>& connections) const;

  Listener listener_;
  ConnectionShared shared_;
  StopSignal stop_;
  std::jthread acceptor_;
};

}  // namespace Host
