#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <cstddef>
#include <filesystem>

namespace Host {

// What the count of connections knows of a process: its limits, what it holds, who it runs as, and
// where the kernel shows the processes and the control groups.
struct Capacity {
  rlim_t descriptorLimit = RLIM_INFINITY;  // The soft limit of its descriptors.
  rlim_t openDescriptors = 0;              // Those it has open, its parent's too.
  rlim_t taskLimit = RLIM_INFINITY;        // The soft limit of the tasks of its real user.
  uid_t user = 0;                          // Its real user, whose tasks that limit counts.
  // Shaped like /proc: a folder for each process, and self/cgroup for this one's groups.
  std::filesystem::path processes = "/proc";
  // Shaped like /sys/fs/cgroup: the unified hierarchy at the top, the pids controller's in pids/.
  std::filesystem::path controlGroups = "/sys/fs/cgroup";
};

// What this process knows of itself now: its soft limits, its open descriptors, its real user,
// and the system's /proc and /sys/fs/cgroup.
Capacity MachineCapacity();

// How many connections, each with a descriptor and a thread, a process of `capacity` can hold: the
// fewest of
// - its descriptors left, the limit less those open, less 128 for serving;
// - unless its user is root, whose tasks the kernel does not hold to it, the tasks left to its
//   user, the limit less the threads of every process whose real user it is, less 32 for serving;
// - at each level of its control groups, from its own up, of the unified hierarchy and of the pids
//   controller, whose pids.max and pids.current hold numbers, the tasks left, pids.max less
//   pids.current, less 32 for serving;
// where a room of at most twice what serving needs is halved instead, and 65536 at most, 1 at
// least. Reads nothing but the folders of `capacity`; a file that cannot be read counts nothing.
std::size_t CountConnections(const Capacity& capacity);

}  // namespace Host
