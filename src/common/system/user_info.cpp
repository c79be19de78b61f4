#include "common/system/user_info.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

#include "common/text/string.h"
#include "common/thread/lock.h"

namespace Common {
namespace {

constexpr std::time_t kLifetimeSeconds = 20;
constexpr long kDefaultBufferSize = 16384;
constexpr long kLargestBufferSize = 0x100000;

constinit std::atomic<bool> processCacheIsGone = false;

struct ProcessCache : UserInfoCache {
  ProcessCache() : UserInfoCache(GetUserInfo) {}
  ~ProcessCache() { processCacheIsGone = true; }
};

std::string Copy(const char* text) { return std::string(ViewOf(text)); }

}  // namespace

bool GetUserInfo(std::uint32_t userId, UserInfo& out) {
  out = {};
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  if (size < 1 || size > kLargestBufferSize) size = kDefaultBufferSize;

  for (;; size *= 2) {
    std::vector<char> buffer(size);
    passwd record{};
    passwd* found = nullptr;
    const int result = getpwuid_r(userId, &record, buffer.data(), buffer.size(), &found);
    if (result == ERANGE && size <= kLargestBufferSize) continue;
    if (result != 0 || found == nullptr) return false;
    out = {.userId = record.pw_uid,
           .groupId = record.pw_gid,
           .name = Copy(record.pw_name),
           .realName = Copy(record.pw_gecos),
           .homeDirectory = Copy(record.pw_dir),
           .shell = Copy(record.pw_shell)};
    return true;
  }
}

bool UserInfoCache::Lookup(std::uint32_t userId, UserInfo& out, bool refresh) {
  if (processCacheIsGone) return GetUserInfo(userId, out);
  static ProcessCache cache;
  return cache.LookupAt(std::time(nullptr), userId, out, refresh);
}

bool UserInfoCache::LookupAt(std::time_t now, std::uint32_t userId, UserInfo& out, bool refresh) {
  const ScopedLock lock(mutex_);
  const auto found = entries_.find(userId);
  if (found != entries_.end() && !refresh && found->second.stored >= now - kLifetimeSeconds) {
    out = found->second.info;
  } else {
    database_(userId, out);
    entries_.insert_or_assign(userId, Entry{out, now});
  }
  return out.userId != UserInfo::kNoId || !out.name.empty();
}

}  // namespace Common
