#pragma once

#include <typeinfo>

#include "runtime/component_registry.h"

namespace Dml {
class ObjectRegistry;
class PostOffice;
}  // namespace Dml

namespace Duv {
class Brain;
class MessageProcessor;
}  // namespace Duv

namespace Por::Construction {
class UnitFactory;
}

namespace Runtime {

class Facade;

// The plug-in's one way to the service's components. A cheap, immutable value that any thread may
// use. The components belong to the service; no getter returns null.
class ServiceHolder {
 public:
  explicit ServiceHolder(ComponentRegistry* registry) : registry_(registry) {}

  // Throws kComponentNotFound or kComponentBadCast.
  template <typename Interface>
  Interface* GetComponent(ComponentId id) const {
    if (Interface* const found = Find<Interface>(id)) return found;
    ThrowLookupError(id, typeid(Interface*));
  }
  Facade* GetFacade() const;

  // The process-wide factory; not a component.
  const Por::Construction::UnitFactory* GetUnitFactory() const;

  // Each throws a code of its own, whether the component is missing or of another type.
  Duv::Brain* GetBrain() const;
  Dml::PostOffice* GetPostOffice() const;
  Dml::ObjectRegistry* GetObjectRegistry() const;
  Duv::MessageProcessor* GetMessageProcessor() const;

 private:
  friend bool HasComponent(const ServiceHolder& services, ComponentId id);

  template <typename Interface>
  Interface* Find(ComponentId id) const {
    Common::DynamicCaster* const component = registry_->Get(id);
    return component != nullptr ? Common::DynamicCast<Interface>(*component) : nullptr;
  }
  [[noreturn]] void ThrowLookupError(ComponentId id, const std::type_info& pointerType) const;

  ComponentRegistry* registry_;
};

bool HasComponent(const ServiceHolder& services, ComponentId id);

Facade* GetFacade(ComponentRegistry* registry);

}  // namespace Runtime
