#include "host/server/capacity.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/server/connection.h"
#include "tests/support/temp_dir.h"

namespace Host {
namespace {

constexpr uid_t kRoot = 0;
constexpr uid_t kUser = 1000;
constexpr uid_t kOther = 2000;
constexpr int kFirstPid = 4201;

// A process as its status file in /proc shows it.
struct Process {
  uid_t realUser;
  uid_t effectiveUser;
  int threads;
};

// The status file of a process, with the lines around those that the count reads.
std::string Status(int pid, const Process& process) {
  const std::string real = std::to_string(process.realUser);
  const std::string effective = std::to_string(process.effectiveUser);
  return "Name:\tworker\nUmask:\t0022\nState:\tS (sleeping)\nTgid:\t" + std::to_string(pid) +
         "\nPid:\t" + std::to_string(pid) + "\nPPid:\t1\nUid:\t" + real + "\t" + effective + "\t" +
         effective + "\t" + effective + "\nGid:\t100\t100\t100\t100\nFDSize:\t64\nThreads:\t" +
         std::to_string(process.threads) + "\nSigQ:\t0/63704\n";
}

struct Case {
  const char* name;
  rlim_t descriptorLimit;
  rlim_t openDescriptors;
  rlim_t taskLimit;
  uid_t user;
  // The first is this process, which /proc also shows as self.
  std::vector<Process> processes;
  const char* groupsOfSelf;  // What /proc/self/cgroup holds.
  // Files below the control groups' folder, as PATH=CONTENT apart, each content a line.
  const char* groupFiles;
  std::size_t connections;  // Written by hand from the README's rule.
};

// Those of a user that the task limit counts: 12 + 40 + 1 + 3 = 56 tasks. Another user's 100, and a
// program of the user run by another (real user kOther), count for that other.
const std::vector<Process> kUserAndOthers = {
    {kUser, kUser, 12}, {kUser, kUser, 40},    {kUser, kUser, 1},
    {kUser, kRoot, 3},  {kOther, kOther, 100}, {kOther, kUser, 7},
};
const std::vector<Process> kRootOnly = {{kRoot, kRoot, 150}, {kRoot, kRoot, 50}};
// No control group that holds tasks: a named hierarchy and another controller.
constexpr const char* kNoTaskGroups = "1:name=systemd:/job\n4:memory:/job\n";

// Descriptors 1024 - 24 open leave 1000, less 128: 872, where nothing else is tighter.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"descriptors left, less 128", 1024, 24, RLIM_INFINITY, kUser, kUserAndOthers, kNoTaskGroups,
       "", 872},
      // 300 - 100 = 200, at most 2 * 128, so half: 100.
      {"a small room of descriptors is halved", 300, 100, RLIM_INFINITY, kUser, kUserAndOthers,
       kNoTaskGroups, "", 100},
      // 64 - 70 leaves nothing, yet one connection is held.
      {"no room holds one", 64, 70, RLIM_INFINITY, kUser, kUserAndOthers, kNoTaskGroups, "", 1},
      // 1048576 - 10 - 128 is past the most.
      {"at most 65536", 1048576, 10, RLIM_INFINITY, kUser, kUserAndOthers, kNoTaskGroups, "",
       65536},
      // 500 - 56 = 444, less 32: 412.
      {"the user's tasks, every thread of each of its processes, less 32", 1024, 24, 500, kUser,
       kUserAndOthers, kNoTaskGroups, "", 412},
      // 100 - 56 = 44, at most 2 * 32, so half: 22.
      {"a small room of tasks is halved", 1024, 24, 100, kUser, kUserAndOthers, kNoTaskGroups, "",
       22},
      // Root runs 200 tasks, past its limit of 100, and still has the descriptors' 872.
      {"root is not held to the task limit", 1024, 24, 100, kRoot, kRootOnly, kNoTaskGroups, "",
       872},
      // 600 - 50 = 550, less 32: 518.
      {"a control group's limit less the tasks in it, less 32", 1024, 24, RLIM_INFINITY, kUser,
       kUserAndOthers, "0::/user.slice/app.scope\n",
       "user.slice/app.scope/pids.max=600 user.slice/app.scope/pids.current=50", 518},
      // Left at each level: a 900 - 100 = 800, a/b 500 - 200 = 300, a/b/c 400 - 30 = 370, and
      // a/b/c/d none; the tightest, 300, less 32: 268.
      {"the tightest level of the group and those above it", 1024, 24, RLIM_INFINITY, kUser,
       kUserAndOthers, "0::/a/b/c/d\n",
       "a/pids.max=900 a/pids.current=100 a/b/pids.max=500 a/b/pids.current=200 a/b/c/pids.max=400 "
       "a/b/c/pids.current=30 a/b/c/d/pids.max=max a/b/c/d/pids.current=2",
       268},
      // In a namespace of its own, the top of the folder is the group of the namespace, and has a
      // limit: 200 - 20 = 180, less 32.
      {"the top of the folder is a level too", 1024, 24, RLIM_INFINITY, kUser, kUserAndOthers,
       "0::/service\n", "pids.max=200 pids.current=20 service/pids.max=max service/pids.current=5",
       148},
      // 150 - 40 = 110, less 32: 78. The unified hierarchy's folder of the same name, which no
      // line names, and the memory controller's do not count.
      {"the pids controller of the first version", 1024, 24, RLIM_INFINITY, kUser, kUserAndOthers,
       "12:pids:/job\n4:memory:/job\n1:name=systemd:/job\n",
       "pids/job/pids.max=150 pids/job/pids.current=40 job/pids.max=10 job/pids.current=0 "
       "memory/job/pids.max=10 memory/job/pids.current=0",
       78},
      // Both hierarchies: unified 500 - 0, pids 300 - 0, so 300 less 32: 268.
      {"the tighter of both hierarchies", 1024, 24, RLIM_INFINITY, kUser, kUserAndOthers,
       "3:pids:/x\n0::/x\n",
       "x/pids.max=500 x/pids.current=0 pids/x/pids.max=300 pids/x/pids.current=0", 268},
      // 80 - 30 = 50, at most 2 * 32, so half: 25.
      {"a small room in a control group is halved", 1024, 24, RLIM_INFINITY, kUser, kUserAndOthers,
       "0::/job\n", "job/pids.max=80 job/pids.current=30", 25},
      // a/b/c/d does not exist, a/b/c counts no number and a/b has a limit of 10 but no count;
      // a leaves 300 - 60 = 240, less 32: 208.
      {"a level that cannot be read counts nothing", 1024, 24, RLIM_INFINITY, kUser, kUserAndOthers,
       "0::/a/b/c/d\n",
       "a/pids.max=300 a/pids.current=60 a/b/pids.max=10 a/b/c/pids.max=20 a/b/c/pids.current=many",
       208},
      // The task limit leaves 500 - 56 - 32 = 412, the group 5000 - 100 - 32 = 4868.
      {"a loose group lowers nothing", 1024, 24, 500, kUser, kUserAndOthers, "0::/job\n",
       "job/pids.max=5000 job/pids.current=100", 412},
      // Root's task limit does not hold it, the group of its namespace, the top of the folder,
      // does: 300 - 200 = 100, less 32: 68.
      {"root is held to its control group", 1024, 24, 100, kRoot, kRootOnly, "0::/\n",
       "pids.max=300 pids.current=200", 68},
  };
  return cases;
}

TEST(ConnectionCount, IsTheFewestThatTheDescriptorsTheTaskLimitAndTheControlGroupsLeave) {
  for (const Case& row : Cases()) {
    SCOPED_TRACE(row.name);
    const Testing::TempDir scratch;
    const std::filesystem::path processes = scratch / "proc";
    const std::filesystem::path groups = scratch / "cgroup";
    int pid = kFirstPid;
    for (const Process& process : row.processes) {
      Testing::WriteFile(processes / std::to_string(pid) / "status", Status(pid, process));
      ++pid;
    }
    // As in /proc, the process appears under its number and as self.
    std::filesystem::create_directory_symlink(std::to_string(kFirstPid), processes / "self");
    Testing::WriteFile(processes / "self/cgroup", row.groupsOfSelf);
    std::filesystem::create_directories(groups);
    std::istringstream files(row.groupFiles);
    for (std::string file; files >> file;) {
      const std::size_t equals = file.find('=');
      Testing::WriteFile(groups / file.substr(0, equals), file.substr(equals + 1) + "\n");
    }

    EXPECT_EQ(CountConnections({.descriptorLimit = row.descriptorLimit,
                                .openDescriptors = row.openDescriptors,
                                .taskLimit = row.taskLimit,
                                .user = row.user,
                                .processes = processes,
                                .controlGroups = groups}),
              row.connections);
  }
}

// The descriptors that this process has open, by asking for each.
rlim_t OpenDescriptors(rlim_t limit) {
  rlim_t open = 0;
  for (rlim_t descriptor = 0; descriptor < limit; ++descriptor) {
    if (fcntl(static_cast<int>(descriptor), F_GETFD) != -1) ++open;
  }
  return open;
}

// Lowers the soft limit of this process's descriptors for its life.
class LoweredDescriptorLimit {
 public:
  explicit LoweredDescriptorLimit(rlim_t limit) {
    getrlimit(RLIMIT_NOFILE, &saved_);
    const rlimit lowered{.rlim_cur = limit, .rlim_max = saved_.rlim_max};
    EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
  }
  ~LoweredDescriptorLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }
  LoweredDescriptorLimit(const LoweredDescriptorLimit&) = delete;
  LoweredDescriptorLimit& operator=(const LoweredDescriptorLimit&) = delete;

 private:
  rlimit saved_{};
};

TEST(ConnectionCount, ReadsTheSoftDescriptorLimitAndEveryDescriptorOpenAndCountsOnce) {
  const std::size_t counted = DefaultConnections();
  ASSERT_GT(counted, 1U);
  std::array<int, 2> ends{};
  ASSERT_EQ(pipe(ends.data()), 0);
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  const rlim_t open = OpenDescriptors(limit.rlim_cur);
  {
    // Room for the folder that the count reads and one more, below the hard limit.
    const LoweredDescriptorLimit lowered(open + 2);
    const Capacity now = MachineCapacity();
    EXPECT_EQ(now.descriptorLimit, open + 2);
    EXPECT_EQ(now.openDescriptors, open);
    EXPECT_EQ(CountConnections(now), 1U);
    EXPECT_EQ(DefaultConnections(), counted);
  }
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
}  // namespace Host
