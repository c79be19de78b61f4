#include "host/store/difference.h"

#include "por/merge/markers.h"
#include "por/model/cast.h"
#include "por/ops/compare.h"
#include "por/ops/copy.h"
#include "por/ops/properties.h"
#include "por/ops/traits.h"

namespace Host {
namespace {

using namespace Por::Util;
using Por::GetInMemoryUnitFactory;
using Por::Construction::UnitPtr;
using Por::View::Property;
using Por::View::Unit;

UnitPtr Marked(UnitPtr unit, const Por::Title& marker) {
  AddTrait(*unit, marker, GetInMemoryUnitFactory());
  return unit;
}

UnitPtr Difference(const Unit& before, const Unit& after) {
  const auto& factory = GetInMemoryUnitFactory();
  if (!IsComposite(before) || !IsComposite(after) || !AreTraitsEqual(before, after)) {
    return Marked(Marked(CopyUnit(after, factory), kFullElementCopyTrait),
                  kFixedTraitedFullCopyTrait);
  }

  UnitPtr changes = factory.CreateComposite();
  Por::ForEach(Por::AccessComposite(before), [&](const Property& old) {
    if (HasProperty(after, old.GetName())) return;
    AddProperty(*changes, old.GetName(), Marked(factory.CreateNil(), kRemovedTrait), factory);
  });
  Por::ForEach(Por::AccessComposite(after), [&](const Property& now) {
    const Property* old = FindPropertyValue(before, now.GetName());
    if (old != nullptr && AreUnitsEqual(old->GetValue(), now.GetValue())) return;
    AddProperty(*changes, now.GetName(),
                old != nullptr ? Difference(old->GetValue(), now.GetValue())
                               : Marked(CopyUnit(now.GetValue(), factory), kAddedTrait),
                factory);
  });
  return changes;
}

}  // namespace

UnitPtr MakeDifference(const Unit& before, const Unit& after) {
  return Marked(Difference(before, after), kPackedDiffTrait);
}

}  // namespace Host
