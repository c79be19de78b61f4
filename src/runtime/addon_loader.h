// The service's interfaces for reaching its other add-ons.
#pragma once

#include <memory>
#include <string>

#include "common/error/error.h"
#include "runtime/addon.h"

namespace Core {

template <typename Interface>
class AddonHandler {
 public:
  virtual ~AddonHandler() = default;
  virtual void Handle(Interface& addon) = 0;
};

class AddonsLoader {
 public:
  // Loads a shared library and adds its add-ons to the loader's.
  virtual Common::Error LoadModule(const Common::String& path) = 0;
  // Passes each add-on to the handler, on the calling thread.
  virtual void ForEachAddon(AddonHandler<Addon>& handler) = 0;
  virtual ~AddonsLoader() = default;
};

// Thread-safe.
class AddonLoaderProvider {
 public:
  virtual ~AddonLoaderProvider() = default;

  // Two empty texts ask for the service's own add-ons. May throw Common::Error.
  virtual std::shared_ptr<AddonsLoader> GetLoader(const Common::String& folder,
                                                  const std::string& name) = 0;
};

}  // namespace Core
