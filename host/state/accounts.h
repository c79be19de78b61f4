// The users and groups that the rules of the state folder judge by.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace Host {

// Who belongs to which group, as the machine's databases say, or a table of a test's own.
// Implementations are thread-safe.
class Accounts {
 public:
  struct User {
    uid_t id;
    gid_t group;  // Its own group.
    std::string name;
  };

  virtual ~Accounts() = default;

  // Every user that the user database enumerates.
  virtual std::vector<User> Users() const = 0;
  // The names that the group lists as its members: none for a group that is not there, and
  // nullopt when the group cannot be read.
  virtual std::optional<std::vector<std::string>> MembersOf(gid_t group) const = 0;
  // Nullopt when there is no such user or group.
  virtual std::optional<std::string> UserName(uid_t user) const = 0;
  virtual std::optional<std::string> GroupName(gid_t group) const = 0;
};

// The system's group and user databases, as getgrgid_r, getpwent and getpwuid_r read them: a user
// whom they do not enumerate, as a directory service may leave out, is not seen.
const Accounts& SystemAccounts();

}  // namespace Host
