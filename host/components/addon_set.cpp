#include "host/components/addon_set.h"

#include "common/thread/lock.h"
#include "host/platform/thread_pool.h"
#include "plugin/entry.h"

namespace Host {

AddonSet::~AddonSet() {
  addons_.clear();
  if (!modules_.empty()) WaitForAbandonedPoolThreads();
}

void AddonSet::Clear() {
  std::vector<std::unique_ptr<Core::Addon>> addons;  // Destroyed outside the lock.
  const Common::ScopedLock lock(mutex_);
  addons.swap(addons_);
}

void AddonSet::Register(std::unique_ptr<Core::Addon>&& addon) {
  const Common::ScopedLock lock(mutex_);
  addons_.push_back(std::move(addon));
}

Common::Error AddonSet::LoadModule(const Common::String& path) try {
  auto module = Common::SharedLibrary::Load(path);
  auto* const loadAddons =
      reinterpret_cast<decltype(&LoadAddons)>(module->CheckedSymbolAddress("LoadAddons"));
  {
    const Common::ScopedLock lock(mutex_);
    modules_.push_back(std::move(module));
  }
  loadAddons(this);
  return {};
} catch (const Common::Error& error) {
  return error;
}

void AddonSet::ForEachAddon(Core::AddonHandler<Core::Addon>& handler) {
  for (Core::Addon* const addon : List()) handler.Handle(*addon);
}

std::vector<Core::Addon*> AddonSet::List() const {
  const Common::ScopedLock lock(mutex_);
  std::vector<Core::Addon*> list;
  list.reserve(addons_.size());
  for (const auto& addon : addons_) list.push_back(addon.get());
  return list;
}

}  // namespace Host
