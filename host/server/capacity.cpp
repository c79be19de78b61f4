// How many connections the host can hold, by what the process may still open and start.
#include "host/server/capacity.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "host/server/connection.h"

namespace Host {
namespace {

// For the store, the plug-in's files, outbound connections and child processes.
constexpr rlim_t kReservedDescriptors = 128;
// For the acceptor, the service's own threads and child processes, and what handlers start.
constexpr rlim_t kReservedTasks = 32;
constexpr rlim_t kMostConnections = 65536;

// What is left of `limit` beside `used`, less the `reserved` room, or half of it when that is
// small.
rlim_t Room(rlim_t limit, rlim_t used, rlim_t reserved) {
  const rlim_t free = limit > used ? limit - used : 0;
  return free > 2 * reserved ? free - reserved : free / 2;
}

// The number of entries of a folder, as of /proc, which counts what a process has open or runs.
rlim_t CountEntries(const std::filesystem::path& folder) {
  rlim_t count = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    ++count;
  }
  return count;
}

// The first number of the line of a /proc status file that starts with `key`, or nothing.
std::optional<rlim_t> StatusField(std::istream& status, std::string_view key) {
  for (std::string line; std::getline(status, line);) {
    if (!line.starts_with(key)) continue;
    std::istringstream value(line.substr(key.size()));
    rlim_t number = 0;
    if (value >> number) return number;
    return std::nullopt;
  }
  return std::nullopt;
}

// The tasks that processes whose real user is `user` run, as far as `processes` shows them.
rlim_t TasksOfUser(const std::filesystem::path& processes, uid_t user) {
  rlim_t tasks = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(processes, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream status(entry->path() / "status");
    if (StatusField(status, "Uid:") != user) continue;
    tasks += StatusField(status, "Threads:").value_or(1);
  }
  return tasks;
}

// A number that a control group's file holds, or nothing, as for "max".
std::optional<rlim_t> ReadNumber(const std::filesystem::path& file) {
  std::ifstream stream(file);
  rlim_t number = 0;
  if (stream >> number) return number;
  return std::nullopt;
}

// What the task limits of the control groups of the process leave, at each level whose files can
// be read: the unified hierarchy's, or the pids controller's.
std::optional<rlim_t> TasksLeftByGroups(const Capacity& capacity) {
  std::ifstream groups(capacity.processes / "self/cgroup");
  std::optional<rlim_t> left;
  for (std::string line; std::getline(groups, line);) {
    const std::size_t controllers = line.find(':');
    const std::size_t path = line.find(':', controllers + 1);
    if (path == std::string::npos) continue;
    const std::string_view named =
        std::string_view(line).substr(controllers + 1, path - controllers - 1);
    std::filesystem::path top;
    if (named.empty()) top = capacity.controlGroups;
    if (named == "pids") top = capacity.controlGroups / "pids";
    if (top.empty()) continue;
    for (std::filesystem::path group =
             top / std::filesystem::path(line.substr(path + 1)).relative_path();
         ; group = group.parent_path()) {
      const std::optional<rlim_t> most = ReadNumber(group / "pids.max");
      const std::optional<rlim_t> current = ReadNumber(group / "pids.current");
      if (most && current) {
        const rlim_t here = *most > *current ? *most - *current : 0;
        left = std::min(left.value_or(here), here);
      }
      if (group == top || group == group.parent_path()) break;
    }
  }
  return left;
}

}  // namespace

Capacity MachineCapacity() {
  Capacity capacity;
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0) capacity.descriptorLimit = limit.rlim_cur;
  // Less the descriptor of the count's own folder.
  capacity.openDescriptors = std::max<rlim_t>(CountEntries(capacity.processes / "self/fd"), 1) - 1;
  if (getrlimit(RLIMIT_NPROC, &limit) == 0) capacity.taskLimit = limit.rlim_cur;
  capacity.user = getuid();
  return capacity;
}

std::size_t CountConnections(const Capacity& capacity) {
  rlim_t bound =
      std::min(Room(capacity.descriptorLimit, capacity.openDescriptors, kReservedDescriptors),
               kMostConnections);
  // The kernel holds no task of root to the limit of its user's tasks.
  if (capacity.taskLimit != RLIM_INFINITY && capacity.user != 0) {
    bound = std::min(bound, Room(capacity.taskLimit, TasksOfUser(capacity.processes, capacity.user),
                                 kReservedTasks));
  }
  if (const std::optional<rlim_t> left = TasksLeftByGroups(capacity)) {
    bound = std::min(bound, Room(*left, 0, kReservedTasks));
  }
  return std::max<rlim_t>(bound, 1);
}

std::size_t DefaultConnections() {
  static const std::size_t connections = CountConnections(MachineCapacity());
  return connections;
}

}  // namespace Host
