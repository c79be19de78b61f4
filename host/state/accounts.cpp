/*
 * Answers questions about users and groups from the system's databases, through one object that
 * the whole process shares. Questions about a group go through ReadGroup, whose buffer belongs to
 * the call, so they need no lock; listing the users holds a mutex for the whole walk. Names are
 * copied into strings before the record or the lock that covers them goes.
 */
#include "host/state/accounts.h"

#include <grp.h>
#include <pwd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "common/system/user_info.h"
#include "common/thread/lock.h"

namespace Host {
namespace {

// The group database's record of a group, with the buffer that holds its names.
struct GroupRecord {
  group entry{};
  // The pointers in `entry` lead into this storage. Moving the record keeps them valid; a copy's
  // would still lead into the original's buffer.
  std::vector<char> buffer = std::vector<char>(1024);
  int error = 0;       // Where it cannot be read.
  bool found = false;  // Where there is such a group.
};

GroupRecord ReadGroup(gid_t id) {
  GroupRecord record;
  group* found = nullptr;
  // ERANGE means the buffer was too small: a group that needs 3000 bytes is read at the third try,
  // after 1024 and 2048, with 4096.
  while ((record.error = getgrgid_r(id, &record.entry, record.buffer.data(), record.buffer.size(),
                                    &found)) == ERANGE) {
    record.buffer.resize(record.buffer.size() * 2);
  }
  // A missing group leaves `error` at 0, which lets MembersOf tell it, as an empty list, from a
  // failed read.
  record.found = record.error == 0 && found != nullptr;
  return record;
}

class SystemDatabases final : public Accounts {
 public:
  std::vector<User> Users() const override {
    std::vector<User> users;
    // The user database has one cursor for the process.
    const Common::ScopedLock lock(cursor_);
    setpwent();
    while (const passwd* const user = getpwent()) {
      users.push_back({user->pw_uid, user->pw_gid, user->pw_name});
    }
    endpwent();
    return users;
  }

  std::optional<std::vector<std::string>> MembersOf(gid_t id) const override {
    const GroupRecord record = ReadGroup(id);
    if (record.error != 0) return std::nullopt;
    std::vector<std::string> members;
    for (char** member = record.found ? record.entry.gr_mem : nullptr; member && *member;
         ++member) {
      members.emplace_back(*member);
    }
    return members;
  }

  std::optional<std::string> UserName(uid_t id) const override {
    Common::UserInfo user;
    if (!Common::GetUserInfo(id, user)) return std::nullopt;
    return user.name;
  }

  std::optional<std::string> GroupName(gid_t id) const override {
    const GroupRecord record = ReadGroup(id);
    if (!record.found) return std::nullopt;
    return record.entry.gr_name;
  }

 private:
  mutable Common::PlainMutex cursor_;
};

}  // namespace

const Accounts& SystemAccounts() {
  static const SystemDatabases databases;
  return databases;
}

}  // namespace Host
