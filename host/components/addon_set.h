#pragma once

#include <memory>
#include <vector>

#include "common/system/shared_library.h"
#include "common/thread/lock.h"
#include "runtime/addon_loader.h"

namespace Host {

// Add-ons, with the modules that they came from. Destroying it destroys the add-ons, and then
// unloads the modules. Thread-safe.
class AddonSet final : public Core::AddonsLoader, public Core::AddonRegistrar {
 public:
  ~AddonSet() override;

  void Register(std::unique_ptr<Core::Addon>&& addon) override;
  Common::Error LoadModule(const Common::String& path) override;
  void ForEachAddon(Core::AddonHandler<Core::Addon>& handler) override;

  // In the order of their registration. They live until the set is cleared or destroyed.
  std::vector<Core::Addon*> List() const;

  // Destroys the add-ons, which nobody may be using. The modules stay loaded.
  void Clear();

 private:
  mutable Common::PlainMutex mutex_;
  std::vector<std::unique_ptr<Common::SharedLibrary>> modules_ ZQM_GUARDED_BY(mutex_);
  std::vector<std::unique_ptr<Core::Addon>> addons_ ZQM_GUARDED_BY(mutex_);
};

// Gives every caller the one set of the host's own add-ons.
class AddonProvider final : public Core::AddonLoaderProvider {
 public:
  AddonSet& Addons() { return *addons_; }

  std::shared_ptr<Core::AddonsLoader> GetLoader(const Common::String&,
                                                const std::string&) override {
    return addons_;
  }

 private:
  const std::shared_ptr<AddonSet> addons_ = std::make_shared<AddonSet>();
};

}  // namespace Host
