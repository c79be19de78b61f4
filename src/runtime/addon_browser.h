// The way to those parts of the service that are add-ons rather than components.
#pragma once

#include <memory>
#include <string>

#include "runtime/addon_loader.h"

namespace Core {

class AddonBrowser {
 public:
  // A provider that fails is traced as kNoAddonLoader and leaves the browser without a loader.
  explicit AddonBrowser(const std::string& name = {}) { Initialize({}, name); }

  // May be null.
  AddonsLoader* GetLoader() const { return loader_.get(); }

 private:
  void Initialize(const Common::String& folder, const std::string& name);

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
