// The way to those parts of the service that are add-ons rather than components.
#pragma once

#include <memory>
#include <string>

#include "runtime/addon_loader.h"

namespace Core {

// Built and used by one thread; the provider guards its own lookup.
class AddonBrowser {
 public:
  explicit AddonBrowser(const std::string& name = {}) { Initialize({}, name); }

  // Asks the provider for a loader, passing both texts on. A provider that fails is traced as
  // kNoAddonLoader and leaves the browser with the loader that it had.
  void Initialize(const Common::String& folder, const std::string& name);

  // May be null.
  AddonsLoader* GetLoader() const { return loader_.get(); }

 private:
  std::shared_ptr<AddonsLoader> loader_;
};

// Passes on the add-ons that offer the interface, and skips the others.
template <typename Interface>
class AddonTypeFilter final : public AddonHandler<Addon> {
 public:
  explicit AddonTypeFilter(AddonHandler<Interface>& handler) : handler_(handler) {}

  void Handle(Addon& addon) override {
    if (Interface* const typed = Common::DynamicCast<Interface>(addon)) handler_.Handle(*typed);
  }

 private:
  AddonHandler<Interface>& handler_;
};

}  // namespace Core
