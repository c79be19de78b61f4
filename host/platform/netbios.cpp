#include "host/platform/netbios.h"

#include "common/thread/lock.h"
#include "platform/netbios.h"

namespace {

Common::PlainMutex resolverMutex;
Host::NetbiosResolver currentResolver ZQM_GUARDED_BY(resolverMutex);

}  // namespace

void Host::SetNetbiosResolver(NetbiosResolver resolver) {
  const Common::ScopedLock lock(resolverMutex);
  currentResolver = std::move(resolver);
}

bool LinuxEx::ResolveNetbiosName(const char* host, std::string& address) {
  Common::UniqueLock lock(resolverMutex);
  const Host::NetbiosResolver resolver = currentResolver;
  lock.unlock();

  const std::optional<std::string> found = resolver ? resolver(host) : std::nullopt;
  if (found) address = *found;
  return found.has_value();
}
