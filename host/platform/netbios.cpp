#include "host/platform/netbios.h"

#include <mutex>

#include "platform/netbios.h"

namespace {

std::mutex resolverMutex;
Host::NetbiosResolver currentResolver;

}  // namespace

void Host::SetNetbiosResolver(NetbiosResolver resolver) {
  const std::scoped_lock lock(resolverMutex);
  currentResolver = std::move(resolver);
}

bool LinuxEx::ResolveNetbiosName(const char* host, std::string& address) {
  std::unique_lock lock(resolverMutex);
  const Host::NetbiosResolver resolver = currentResolver;
  lock.unlock();

  const std::optional<std::string> found = resolver ? resolver(host) : std::nullopt;
  if (found) address = *found;
  return found.has_value();
}
