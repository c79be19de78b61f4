#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <string>

#include "common/thread/lock.h"

namespace Common {

// An account of the system's user database. The defaults stand for "no such account".
struct UserInfo {
  static constexpr std::uint32_t kNoId = 0xFFFFFFFF;

  std::uint32_t userId = kNoId;
  std::uint32_t groupId = kNoId;
  std::string name;
  std::string password;  // Never filled.
  std::string realName;
  std::string homeDirectory;
  std::string shell;
};

// Asks the user database. Always overwrites `out`; false when no account was found.
bool GetUserInfo(std::uint32_t userId, UserInfo& out);

// Keeps the database's answers, also the negative ones, for 20 seconds. Thread-safe.
class UserInfoCache {
 public:
  using Database = std::function<bool(std::uint32_t userId, UserInfo& out)>;

  // GetUserInfo through the process's cache; `refresh` asks the database in any case. It may still
  // be called while the process exits.
  static bool Lookup(std::uint32_t userId, UserInfo& out, bool refresh = false);

  explicit UserInfoCache(Database database) : database_(std::move(database)) {}
  bool LookupAt(std::time_t now, std::uint32_t userId, UserInfo& out, bool refresh);

 private:
  struct Entry {
    UserInfo info;
    std::time_t stored;
  };

  const Database database_;
  PlainMutex mutex_;
  std::map<std::uint32_t, Entry> entries_ ZQM_GUARDED_BY(mutex_);
};

}  // namespace Common
