#pragma once

#include <memory>

#include "dml/store/object_store.h"
#include "por/model/factory.h"

namespace Dml {

// The services that the data layer needs, borrowed. Any of them may be missing until it is used.
// Immutable after construction, so any thread may use it.
class ServiceHolder {
 public:
  ServiceHolder(PostOffice* postOffice, ObjectRegistry* registry,
                const Por::Construction::UnitFactory* factory)
      : postOffice_(postOffice), registry_(registry), factory_(factory) {}
  ServiceHolder(PostOffice* postOffice, const Por::Construction::UnitFactory* factory)
      : ServiceHolder(postOffice, nullptr, factory) {}

  // These throw kServiceMissing, naming the service.
  PostOffice& GetPostOffice(const Common::LineTag& where = Common::LineTag::Here()) const;
  ObjectRegistry& GetObjectRegistry(const Common::LineTag& where = Common::LineTag::Here()) const;
  const Por::Construction::UnitFactory& GetUnitFactory(
      const Common::LineTag& where = Common::LineTag::Here()) const;

 private:
  PostOffice* postOffice_;
  ObjectRegistry* registry_;
  const Por::Construction::UnitFactory* factory_;
};

inline std::shared_ptr<ServiceHolder> MakeSharedServiceHolder(
    PostOffice* postOffice, ObjectRegistry* registry,
    const Por::Construction::UnitFactory* factory) {
  return std::make_shared<ServiceHolder>(postOffice, registry, factory);
}

}  // namespace Dml
