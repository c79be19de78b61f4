#include "por/serialize/por_aware.h"

#include "por/builder/blob_walking_route.h"

namespace Por::Serialization {
namespace {

Construction::UnitPtr ReadAnyUnit(::Serialization::Deserializer& reader) {
  if (auto* porAware = Common::DynamicCast<PorAwareDeserializer>(reader)) {
    Construction::UnitPtr unit;
    porAware->ReadUnit({}, unit);
    return unit;
  }
  bool isEmpty = true;
  reader.ReadValue({"is_empty"}, isEmpty);
  if (isEmpty) return nullptr;
  Blob route;
  reader.ReadValue({::Serialization::kValueSubject}, route);
  return Util::BuildUnitFromRoute(route, GetInMemoryUnitFactory());
}

}  // namespace

void LoadUnit(::Serialization::Deserializer& reader, Construction::UnitPtr& unit) {
  unit = ReadAnyUnit(reader);
}

void LoadSharedUnit(::Serialization::Deserializer& reader,
                    std::shared_ptr<Construction::Unit>& unit) {
  unit = ReadAnyUnit(reader);
}

}  // namespace Por::Serialization
