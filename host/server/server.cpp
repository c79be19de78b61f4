#include "host/server/server.h"

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "common/diagnostics/log.h"

namespace Host {

using namespace std::chrono_literals;

struct Server::Tracked {
  ConnectionState state;
  bool letGo = false;  // Under the server's mutex: its thread is done with it.
};

struct Server::Worker {
  // Under the server's mutex: what it is given to serve, and whether the server stops.
  std::optional<Socket> given;
  Tracked* connection = nullptr;  // From when it is given until its thread has let go of it.
  bool stopping = false;
  std::condition_variable woken;
  std::jthread thread;  // Joined first when this ends.
};

Server::Server(Listener listener, const Router& router, ConnectionLimits limits,
               TokenCheck holdsToken)
    : listener_(std::move(listener)),
      shared_(router, limits, std::move(holdsToken)),
      acceptor_(&Server::AcceptConnections, this) {}

Server::~Server() {
  stop_.Raise();
  // The acceptor may wait for a connection to let go.
  { const Common::ScopedLock lock(mutex_); }
  letGo_.notify_all();
}

std::size_t Server::TrackedConnections() const {
  const Common::ScopedLock lock(mutex_);
  return connections_.size();
}

void Server::Work(Worker& worker) {
  Common::UniqueLock lock(mutex_);
  for (;;) {
    worker.woken.wait(lock.Native(), [&worker] { return worker.given || worker.stopping; });
    if (!worker.given) return;
    Socket socket = std::move(*worker.given);
    worker.given.reset();
    Tracked& connection = *worker.connection;
    lock.unlock();
    ServeConnection(std::move(socket), shared_, connection.state);
    lock.lock();
    connection.letGo = true;
    worker.connection = nullptr;
    letGo_.notify_all();
  }
}

void Server::Prune(std::list<Tracked>& connections) {
  const Common::ScopedLock lock(mutex_);
  connections.remove_if([](const Tracked& connection) { return connection.letGo; });
}

std::size_t Server::Open(const std::list<Tracked>& connections) {
  return std::ranges::count_if(connections, [](const Tracked& connection) {
    return !connection.state.IsClosing() && !connection.state.IsOver();
  });
}

std::size_t Server::Served(const std::list<Tracked>& connections) {
  const Common::ScopedLock lock(mutex_);
  return std::ranges::count_if(connections,
                               [](const Tracked& connection) { return !connection.letGo; });
}

Server::Tracked* Server::CloseFirst(std::list<Tracked>& connections) {
  for (;;) {
    Tracked* first = nullptr;
    std::optional<ConnectionState::Look> lowest;
    const Deadline now = Deadline::clock::now();
    for (Tracked& connection : connections) {
      const std::optional<ConnectionState::Look> look = connection.state.Closable(now);
      if (!look || (lowest && lowest->rank <= look->rank)) continue;
      lowest = look;
      first = &connection;
    }
    // One whose thread has moved on since the look is looked at again, with the others.
    if (first == nullptr || first->state.Close(*lowest)) return first;
  }
}

bool Server::MakeRoom(std::list<Tracked>& connections, std::size_t open) const {
  return open < shared_.limits.connections || CloseFirst(connections) != nullptr;
}

bool Server::MakeRoomAndAwait(std::list<Tracked>& connections) {
  Tracked* const closed = CloseFirst(connections);
  if (closed == nullptr) return false;
  Common::UniqueLock lock(mutex_);
  letGo_.wait_until(lock.Native(), Deadline::clock::now() + shared_.limits.patience,
                    [&] { return closed->letGo || stop_.IsRaised(); });
  return true;
}

Server::Worker* Server::FreeWorker(std::list<Worker>& workers, std::string& failure) {
  {
    const Common::ScopedLock lock(mutex_);
    for (Worker& worker : workers) {
      if (worker.connection == nullptr) return &worker;
    }
  }
  Worker& worker = workers.emplace_back();
  try {
    worker.thread = std::jthread(&Server::Work, this, std::ref(worker));
    return &worker;
  } catch (const std::system_error& error) {
    workers.pop_back();
    failure = error.what();
    return nullptr;
  }
}

// A flood of refusals, for whatever reason, is one line a second.
void Server::LogRefusal(int level, const std::string& reason) {
  lastRefusal_ = {level, reason};
  WriteRefusals(refusals_.Add(Deadline::clock::now()));
}

void Server::WriteRefusals(std::size_t count) const {
  if (count == 0) return;
  ZQM_LOG(lastRefusal_.first, "host", "refused a new connection, %zu since the last such line: %s",
          count, lastRefusal_.second.c_str());
}

void Server::AcceptConnections() {
  std::list<Tracked>& connections = connections_;
  std::list<Worker> workers;
  // Those that threads still serve hold what a newcomer lacks, also once they are no longer open.
  const auto noneMayClose = [&] {
    return ", and none of the " + std::to_string(Open(connections)) + " open may be closed, of " +
           std::to_string(Served(connections)) + " that threads still serve";
  };
  for (int lacking = 0;;) {
    std::optional<Socket> socket = listener_.Accept(stop_, lacking);
    Prune(connections);
    if (!socket) {
      if (lacking == 0) break;
      if (MakeRoomAndAwait(connections)) continue;
      // Why, as it stands when the refusal is decided, before its newcomer sees the close.
      const std::string why =
          "it cannot be taken: " + std::system_category().message(lacking) + noneMayClose();
      if (listener_.Refuse()) {
        LogRefusal(Common::kLogError, why);
      } else {
        // Not even the descriptor kept for it helps: memory has run out.
        stop_.WaitUntilReady(-1, 0, Deadline::clock::now() + 50ms);
      }
      continue;
    }
    if (const std::size_t open = Open(connections); !MakeRoom(connections, open)) {
      LogRefusal(Common::kLogWarning,
                 "none of the " + std::to_string(open) + " open may be closed");
      continue;
    }
    std::string failure;
    Worker* worker = FreeWorker(workers, failure);
    while (worker == nullptr && !stop_.IsRaised() && MakeRoomAndAwait(connections)) {
      worker = FreeWorker(workers, failure);
    }
    if (worker == nullptr) {
      LogRefusal(Common::kLogError, "its thread cannot start: " + failure + noneMayClose());
      continue;
    }
    const Common::ScopedLock lock(mutex_);
    worker->given.emplace(std::move(*socket));
    worker->connection = &connections.emplace_back();
    worker->woken.notify_one();
  }
  WriteRefusals(refusals_.Take(Deadline::clock::now()));
  {
    const Common::ScopedLock lock(mutex_);
    for (Worker& worker : workers) {
      worker.stopping = true;
      worker.woken.notify_one();
    }
  }
  workers.clear();
}

}  // namespace Host
