#include "por/builder/unit_builder.h"

#include "por/builder/unit_accumulator.h"
#include "por/builder/unit_building_walker.h"

namespace Por::Util {

UnitBuilderRef UnitBuilderRef::Unit(const View::Unit& unit) const {
  UnitConstructingWalker walker(*builder_);
  WalkValueFirstGuide guide;
  WalkHierarchy(unit, guide, walker);
  return *this;
}

UnitBuilderRef UnitBuilderRef::DefaultOf(Kind kind) const {
  const auto send = [this](const auto& value) { SendValueEvent(*builder_, value); };
  if (kind == Kind::Array) return Array();
  if (kind == Kind::Composite) return Composite();
  return WithDefaultValue(kind, send) ? *this : Nil();
}

UnitBuilderRef MakeUnitBuilder(const Construction::UnitFactory& factory) {
  return {std::make_shared<UnitAccumulator>(factory), factory};
}

}  // namespace Por::Util
