// The accounts and files that the tests of the state folder give away or make up, and what they
// read of a refusal.
#pragma once

#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/error/error.h"
#include "common/non_copyable.h"
#include "common/text/utf8.h"
#include "host/state/accounts.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"

namespace Host {

// As a host would have left it: its owner's alone.
inline void WriteOwnFile(const std::filesystem::path& path, std::string_view content) {
  Testing::WriteFile(path, content);
  std::filesystem::permissions(
      path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// The text of what `use` throws; empty when it accepts.
inline std::string RefusalOf(const std::function<void()>& use) {
  try {
    use();
    return "";
  } catch (const Common::Error& error) {
    return Common::ConvertToUtf8(error.GetText());
  }
}

struct Account {
  uid_t user;
  gid_t group;  // Its own group.
};

// Another user of the machine, for what only root can give away.
inline std::optional<Account> OtherUser() {
  const passwd* const nobody = geteuid() == 0 ? getpwnam("nobody") : nullptr;
  if (nobody == nullptr) return std::nullopt;
  return Account{nobody->pw_uid, nobody->pw_gid};
}

// Makes `folder`, below `top`, the account's, 0700: the folders between are the running user's,
// and others may pass them. False where it cannot give it away.
inline bool MakeTheirFolder(const std::filesystem::path& top, const std::filesystem::path& folder,
                            const Account& account) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  for (fs::path above = folder.parent_path();; above = above.parent_path()) {
    fs::permissions(above, fs::perms::owner_all | fs::perms::others_exec);
    if (above == top || above == above.parent_path()) break;
  }
  fs::permissions(folder, fs::perms::owner_all);
  return chown(folder.c_str(), account.user, account.group) == 0;
}

// A user whom an ACL may name, which any user may do: neither root nor the running user, and nobody
// where it can.
struct Neighbour {
  uid_t user;
  std::string name;
};
inline std::optional<Neighbour> FindNeighbour() {
  std::optional<Neighbour> found;
  setpwent();
  while (const passwd* const user = getpwent()) {
    if (user->pw_uid == 0 || user->pw_uid == geteuid()) continue;
    if (!found || std::string_view(user->pw_name) == "nobody")
      found = {user->pw_uid, user->pw_name};
  }
  endpwent();
  return found;
}

// The system's accounts, but for the users and groups that a test puts in their place: what a test
// needs of the databases, which it never changes.
class TestAccounts final : public Accounts {
 public:
  struct Group {
    gid_t id;
    std::string name;
    std::vector<std::string> members;
  };

  TestAccounts(std::vector<User> users, std::vector<Group> groups)
      : users_(std::move(users)), groups_(std::move(groups)) {}

  std::vector<User> Users() const override {
    std::vector<User> all = users_;
    for (User& user : SystemAccounts().Users()) {
      if (!FindUser(user.id)) all.push_back(std::move(user));
    }
    return all;
  }
  std::optional<std::vector<std::string>> MembersOf(gid_t id) const override {
    const Group* const group = FindGroup(id);
    return group ? group->members : SystemAccounts().MembersOf(id);
  }
  std::optional<std::string> UserName(uid_t id) const override {
    const User* const user = FindUser(id);
    return user ? user->name : SystemAccounts().UserName(id);
  }
  std::optional<std::string> GroupName(gid_t id) const override {
    const Group* const group = FindGroup(id);
    return group ? group->name : SystemAccounts().GroupName(id);
  }

 private:
  const User* FindUser(uid_t id) const {
    const auto found = std::ranges::find(users_, id, &User::id);
    return found != users_.end() ? &*found : nullptr;
  }
  const Group* FindGroup(gid_t id) const {
    const auto found = std::ranges::find(groups_, id, &Group::id);
    return found != groups_.end() ? &*found : nullptr;
  }

  const std::vector<User> users_;
  const std::vector<Group> groups_;
};

// Makes the system's group database fail to read the group, as where the directory service that
// holds it is out of reach, for as long as it lives. One at a time.
class UnreadableGroup : Common::NonCopyable {
 public:
  explicit UnreadableGroup(gid_t group);
  ~UnreadableGroup();
};

inline constexpr char kNeedsOtherUser[] = "needs root and the user nobody, to give files away";

// A group that nobody belongs to, as a user's private group, for the running user, is to others;
// the first of them at `from` or above.
inline gid_t UnusedGroup(gid_t from = 60000) {
  for (gid_t group = from;; ++group) {
    bool used = getgrgid(group) != nullptr || group == getegid();
    setpwent();
    while (const passwd* const user = getpwent()) used = used || user->pw_gid == group;
    endpwent();
    if (!used) return group;
  }
}

// A group of the test's own that lists another user, and has no user of its own: not the
// UnusedGroup().
inline TestAccounts::Group ListingAnotherUser() {
  return {UnusedGroup(UnusedGroup() + 1), "zqm-test-members", {"zqm-test-user"}};
}

// What `use` throws when the account runs it, in a child process of theirs: empty when it accepts.
inline std::string RefusalAs(const Account& account, const std::function<void()>& use) {
  int channel[2];
  if (pipe(channel) != 0) return "cannot make a pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    const bool became =
        setgroups(0, nullptr) == 0 && setgid(account.group) == 0 && setuid(account.user) == 0;
    std::string refusal = "cannot become the account";
    try {
      if (became) refusal = RefusalOf(use);
    } catch (const std::exception& error) {
      refusal = error.what();  // Never on into the rest of the test.
    }
    const bool written = write(channel[1], refusal.data(), refusal.size()) == std::ssize(refusal);
    _exit(written ? 0 : 1);
  }
  close(channel[1]);
  std::string refusal;
  pollfd reader{.fd = channel[0], .events = POLLIN, .revents = 0};
  const auto deadline = std::chrono::steady_clock::now() + Testing::kEventDeadline;
  for (char buffer[256];;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (poll(&reader, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0))) != 1) {
      kill(child, SIGKILL);
      refusal = "no answer of the account within the deadline";
      break;
    }
    const ssize_t size = read(channel[0], buffer, sizeof buffer);
    if (size <= 0) break;
    refusal.append(buffer, size);
  }
  close(channel[0]);
  int status = -1;
  waitpid(child, &status, 0);
  const bool answered = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return answered || !refusal.empty() ? refusal : "the account's process failed";
}

}  // namespace Host
