#include "runtime/service_holder.h"

#include "por/handle/const_unit.h"
#include "runtime/errors.h"
#include "runtime/messages.h"

namespace Runtime {
namespace {

template <typename Interface>
Interface* Require(Interface* component, Common::ErrorCode code, const Common::MessageKey& text,
                   Common::LineTag where = Common::LineTag::Here()) {
  if (component == nullptr) throw Common::Error(code, text, where);
  return component;
}

}  // namespace

Facade* ServiceHolder::GetFacade() const { return GetComponent<Facade>(ComponentId::Facade); }

const Por::Construction::UnitFactory* ServiceHolder::GetUnitFactory() const {
  return &Por::GetFactory();
}

Duv::Brain* ServiceHolder::GetBrain() const {
  return Require(Find<Duv::Brain>(ComponentId::Brain), kNoBrain, NoBrainKey);
}

Dml::PostOffice* ServiceHolder::GetPostOffice() const {
  return Require(Find<Dml::PostOffice>(ComponentId::PostOffice), kNoPostOffice, NoPostOfficeKey);
}

Dml::ObjectRegistry* ServiceHolder::GetObjectRegistry() const {
  return Require(Find<Dml::ObjectRegistry>(ComponentId::ObjectRegistry), kNoObjectRegistry,
                 NoObjectRegistryKey);
}

Duv::MessageProcessor* ServiceHolder::GetMessageProcessor() const {
  return Require(Find<Duv::MessageProcessor>(ComponentId::MessageProcessor), kNoMessageProcessor,
                 NoMessageProcessorKey);
}

void ServiceHolder::ThrowLookupError(ComponentId id, const std::type_info& pointerType) const {
  // A pointer's mangled name is "P" and that of its class.
  const char* const className = pointerType.name() + 1;
  throw HasComponent(*this, id) ? MakeBadCastError(id, className) : MakeNotFoundError(id);
}

bool HasComponent(const ServiceHolder& services, ComponentId id) {
  return services.registry_->Get(id) != nullptr;
}

Facade* GetFacade(ComponentRegistry* registry) { return ServiceHolder(registry).GetFacade(); }

}  // namespace Runtime
