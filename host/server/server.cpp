#include "host/server/server.h"

#include <future>
#include <list>

#include "common/diagnostics/log.h"

namespace Host {

Server::Server(Listener listener, const Router& router, ConnectionLimits limits)
    : listener_(std::move(listener)),
      router_(router),
      limits_(limits),
      slots_(limits_.handlers),
      acceptor_(&Server::AcceptConnections, this) {}

Server::~Server() { stop_.Raise(); }

void Server::AcceptConnections() {
  // Destroying one of these futures joins its thread.
  std::list<std::future<void>> connections;
  while (std::optional<Socket> socket = listener_.Accept(stop_)) {
    connections.remove_if([](const std::future<void>& connection) {
      return connection.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    try {
      connections.push_back(std::async(std::launch::async, ServeConnection, std::move(*socket),
                                       std::cref(router_), std::cref(limits_), std::ref(slots_)));
    } catch (const std::system_error& error) {
      ZQM_LOG(Common::kLogError, "host", "dropped a connection: %s", error.what());
    }
  }
}

}  // namespace Host
