#include "dml/service_holder.h"

#include "common/text/format_message.h"
#include "dml/errors.h"
#include "dml/messages.h"

namespace Dml {
namespace {

template <typename Service>
Service& Require(Service* service, const char16_t* name, const Common::LineTag& where) {
  if (service != nullptr) return *service;
  throw Common::Error(kServiceMissing, Common::FormatMessage(ServiceMissingKey, name), where);
}

}  // namespace

PostOffice& ServiceHolder::GetPostOffice(const Common::LineTag& where) const {
  return Require(postOffice_, u"PostOffice", where);
}

ObjectRegistry& ServiceHolder::GetObjectRegistry(const Common::LineTag& where) const {
  return Require(registry_, u"ObjectRegistry", where);
}

const Por::Construction::UnitFactory& ServiceHolder::GetUnitFactory(
    const Common::LineTag& where) const {
  return Require(factory_, u"UnitFactory", where);
}

}  // namespace Dml
