#include "host/platform/system_root.h"

#include <cstdio>
#include <cstdlib>
#include <forward_list>
#include <string>

#include "common/thread/lock.h"
#include "platform/system_root.h"

namespace {

struct Roots {
  Common::PlainMutex mutex;
  // The current one first; callers may still hold the others.
  std::forward_list<std::string> all ZQM_GUARDED_BY(mutex);
};

// Never destroyed, like all state of the platform: static destructors may still call it.
Roots& TheRoots() {
  static auto* const roots = new Roots;
  return *roots;
}

}  // namespace

void Host::SetSystemRoot(const std::filesystem::path& root) {
  Roots& roots = TheRoots();
  const Common::ScopedLock lock(roots.mutex);
  roots.all.push_front(std::filesystem::absolute(root).lexically_normal());
}

const char* Platform_GetSystemRoot() {
  Roots& roots = TheRoots();
  const Common::ScopedLock lock(roots.mutex);
  if (roots.all.empty()) {
    std::fputs("The system root is used before it is set.\n", stderr);
    std::abort();
  }
  return roots.all.front().c_str();
}
