// Add-ons: the objects through which a loaded module offers its interfaces to the service.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/dynamic_caster.h"

namespace Core {

class AddonLoaderProvider;

struct AddonSettings {
  AddonLoaderProvider* loaderProvider = nullptr;  // Outlives the add-on.
  std::uint32_t traceLevel = 0;
};

// Its interfaces are reached with Common::DynamicCast.
// The service calls Initialize once, on the thread that loads the module, before it uses the add-
// on's interfaces.
class Addon : public virtual Common::DynamicCaster {
 public:
  virtual std::string GetName() const = 0;
  virtual std::uint32_t GetVersion() const = 0;
  virtual void Initialize(const AddonSettings& settings) = 0;
};

// The argument of a module's LoadAddons.
// Used only on the thread that runs LoadAddons, during that call.
class AddonRegistrar {
 public:
  // Takes the add-on by moving out of the pointer. What is left in it, the module destroys.
  virtual void Register(std::unique_ptr<Addon>&& addon) = 0;

 protected:
  ~AddonRegistrar() = default;
};

// What a module keeps from its first LoadAddons until it is unloaded.
class AddonController {
 public:
  virtual ~AddonController() = default;
};

// Initialize hands the settings to the module in which the add-on lives.
class AddonImpl : public Addon, public Common::DynamicCasterImpl {
 public:
  void Initialize(const AddonSettings& settings) override;
};

// Base of an add-on that offers one interface.
template <typename Interface>
class AddOnImplBase : public AddonImpl, public virtual Interface {
 public:
  std::string GetName() const override { return "UnnamedAddon"; }
  std::uint32_t GetVersion() const override { return 1; }

 protected:
  AddOnImplBase() { RegisterInterface<Interface>(this); }
};

}  // namespace Core
