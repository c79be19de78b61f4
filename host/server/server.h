#pragma once

#include <thread>

#include "host/server/connection.h"

namespace Host {

// The HTTP server. Each connection has a thread of its own, on which its handlers run, so a slow
// client holds up nobody else. At most `limits.handlers` requests are handled at once: beyond
// them, a request waits until another's answer is ready.
class Server : Common::NonCopyable {
 public:
  // Starts serving. The router must outlive the server.
  Server(Listener listener, const Router& router, ConnectionLimits limits = {});
  // Closes every connection. Waits for the handlers that are running, and sends their answers.
  ~Server();

 private:
  void AcceptConnections();

  Listener listener_;
  const Router& router_;
  const ConnectionLimits limits_;
  HandlerSlots slots_;
  StopSignal stop_;
  std::jthread acceptor_;
};

}  // namespace Host
