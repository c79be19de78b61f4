/*
 * Fails getgrgid_r for the one group number held in an atomic, and passes other lookups to the
 * real call.
 */
#include "tests/host/state/accounts.h"

#include <atomic>
#include <cerrno>

namespace {

// No group has the highest number.
constexpr gid_t kNoGroup = ~gid_t{0};
std::atomic<gid_t> unreadable = kNoGroup;

}  // namespace

Host::UnreadableGroup::UnreadableGroup(gid_t group) { unreadable = group; }

Host::UnreadableGroup::~UnreadableGroup() { unreadable = kNoGroup; }

extern "C" {

decltype(getgrgid_r) __real_getgrgid_r;

int __wrap_getgrgid_r(gid_t id, group* entry, char* buffer, size_t size, group** found) {
  if (id != unreadable) return __real_getgrgid_r(id, entry, buffer, size, found);
  *found = nullptr;
  // The error is the return value, not errno; 0 here would mean that no such group exists.
  return EIO;
}
}
