#include "host/server/server.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "common/diagnostics/log.h"

namespace Host {

struct Server::Tracked {
  ConnectionState state;
  std::jthread thread;  // Joined first when this ends.
};

Server::Server(Listener listener, const Router& router, ConnectionLimits limits,
               TokenCheck holdsToken)
    : listener_(std::move(listener)),
      shared_(router, limits, std::move(holdsToken)),
      acceptor_(&Server::AcceptConnections, this) {}

Server::~Server() { stop_.Raise(); }

std::size_t Server::Open(const std::list<Tracked>& connections) {
  return std::ranges::count_if(
      connections, [](const Tracked& connection) { return !connection.state.IsClosing(); });
}

bool Server::MakeRoom(std::list<Tracked>& connections, std::size_t open) const {
  if (open < shared_.limits.connections) return true;
  Tracked* first = nullptr;
  std::optional<ConnectionState::Rank> lowest;
  const Deadline now = Deadline::clock::now();
  for (Tracked& connection : connections) {
    const std::optional<ConnectionState::Rank> rank = connection.state.Closable(now);
    if (!rank || (lowest && *lowest <= *rank)) continue;
    lowest = rank;
    first = &connection;
  }
  if (first == nullptr) return false;
  first->state.Close();
  return true;
}

// A flood of refusals, for whatever reason, is one line a second.
void Server::LogRefusal(int level, const std::string& reason) {
  const std::size_t count = refusals_.Add(Deadline::clock::now());
  if (count == 0) return;
  ZQM_LOG(level, "host", "refused a new connection, %zu since the last such line: %s", count,
          reason.c_str());
}

void Server::AcceptConnections() {
  std::list<Tracked> connections;
  while (std::optional<Socket> socket = listener_.Accept(stop_)) {
    connections.remove_if([](const Tracked& connection) { return connection.state.IsOver(); });
    if (const std::size_t open = Open(connections); !MakeRoom(connections, open)) {
      LogRefusal(Common::kLogWarning,
                 "none of the " + std::to_string(open) + " open may be closed");
      continue;
    }
    Tracked& connection = connections.emplace_back();
    try {
      connection.thread = std::jthread([this, &connection, socket = std::move(*socket)]() mutable {
        ServeConnection(std::move(socket), shared_, connection.state);
      });
    } catch (const std::system_error& error) {
      connections.pop_back();
      LogRefusal(Common::kLogError, std::string("its thread cannot start: ") + error.what());
    }
  }
}

}  // namespace Host
