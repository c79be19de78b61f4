#include "por/merge/arithmetic.h"
#include "por/merge/markers.h"
#include "por/merge/merge_steps.h"
#include "por/model/cast.h"
#include "por/model/views.h"
#include "por/ops/copy.h"
#include "por/ops/properties.h"
#include "por/ops/traits.h"

namespace Por::Util {
namespace {

using Construction::UnitFactory;
using Construction::UnitPtr;

// In both tables the first row that applies decides.

constexpr struct {
  const Title& marker;
  void (*apply)(Modification::Unit&, const View::Unit&);
} kStateChanges[] = {
    {kIncrementStateTrait, Increment},
    {kDecrementStateTrait, Decrement},
    {kBitwiseAndStateTrait, BitwiseAnd},
    {kBitwiseOrStateTrait, BitwiseOr},
};

// The markers of a row are looked for and removed together.
constexpr struct {
  const Title& first;
  const Title& second;
} kStartingStates[] = {
    {kStateDeclarationTrait, kStateDeclarationTrait},
    {kIncrementStateTrait, kDecrementStateTrait},
    {kBitwiseAndStateTrait, kBitwiseOrStateTrait},
};

// The value of a property that both sides have; null when it is removed.
UnitPtr ResolveDiffProperty(const View::Unit& base, const View::Unit& diff,
                            const UnitFactory& factory) {
  if (HasTrait(diff, kRemovedTrait)) return nullptr;
  for (const Title& marker : {kAddOrUpdateTrait, kAddedTrait}) {
    if (!HasTrait(diff, marker)) continue;
    return InternalMerge(base, View::ExcludeTraitUnit(diff, marker), factory);
  }
  if (HasTrait(diff, kStateDeclarationTrait)) {
    return CopyWithoutMarker(diff, kStateDeclarationTrait, factory);
  }
  for (const auto& [marker, apply] : kStateChanges) {
    if (!HasTrait(diff, marker)) continue;
    UnitPtr state = CopyUnit(base, factory);
    apply(*state, GetUniqueTraitByName(diff, marker));
    return state;
  }
  return InternalMerge(base, diff, factory);
}

// The value of a property that the result lacks so far; null when it is not carried over.
UnitPtr NewProperty(const View::Unit& diff, const UnitFactory& factory) {
  if (HasTrait(diff, kAddOrUpdateTrait)) return CopyWithoutMarker(diff, kAddOrUpdateTrait, factory);
  if (HasTrait(diff, kRemovedTrait)) return nullptr;
  for (const auto& [first, second] : kStartingStates) {
    if (!HasTraitAnywhere(diff, first) && !HasTraitAnywhere(diff, second)) continue;
    UnitPtr state = CopyUnit(diff, factory);
    RemoveTraitRecursively(*state, first);
    RemoveTraitRecursively(*state, second);
    return state;
  }
  if (!IsArray(diff)) return nullptr;
  UnitPtr array = MergeArrayDiff(AccessArray(*factory.CreateArray()), AccessArray(diff), factory);
  ApplyTraits(diff, *array, factory);
  return array;
}

}  // namespace

UnitPtr MergeCompositeDiff(const View::CompositeValue& base, const View::CompositeValue& diff,
                           const UnitFactory& factory) {
  UnitPtr result = factory.CreateComposite();
  Construction::CompositeValue& properties = AccessComposite(*result);
  const auto set = [&](const View::Property& property, UnitPtr value) {
    if (value) properties.Set(factory.CreateProperty(property.GetName(), std::move(value)));
  };

  ForEach(base, [&](const View::Property& property) {
    const View::Property* change = FindProperty(diff, property.GetName());
    set(property, change != nullptr
                      ? ResolveDiffProperty(property.GetValue(), change->GetValue(), factory)
                      : CopyUnit(property.GetValue(), factory));
  });
  ForEach(diff, [&](const View::Property& property) {
    if (HasTrait(property.GetValue(), kAddedTrait)) {
      set(property, CopyWithoutMarker(property.GetValue(), kAddedTrait, factory));
    } else if (!HasProperty(properties, property.GetName())) {
      set(property, NewProperty(property.GetValue(), factory));
    }
  });
  return result;
}

}  // namespace Por::Util
