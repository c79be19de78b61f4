#include <optional>

#include "por/merge/markers.h"
#include "por/merge/merge_steps.h"
#include "por/model/cast.h"
#include "por/ops/compare.h"
#include "por/ops/copy.h"
#include "por/ops/properties.h"
#include "por/ops/traits.h"

namespace Por::Util {
namespace {

using Construction::UnitFactory;
using Construction::UnitPtr;

// Decides what becomes of one trait of the base, from the difference's traits of its name.
class TraitMerge {
 public:
  TraitMerge(const View::Unit& base, const UnitFactory& factory) : base_(base), factory_(factory) {}

  // True when no further trait is to be looked at.
  bool operator()(const View::Trait& trait) {
    const View::Unit& diff = trait.GetValue();
    if (HasTrait(diff, kFullDiffTrait)) return ProcessFullDiff(diff);
    if (!HasTrait(diff, kAddedTrait)) ProcessPackedDiff(diff);
    return false;
  }

  // Null when the trait is removed.
  UnitPtr TakeValue() { return merged_ ? std::move(*merged_) : CopyUnit(base_, factory_); }

 private:
  // A missing property fails at the caller's site, one for each property.
  static const View::Unit& Require(const View::Unit& fullDiff, const Title& name,
                                   Common::LineTag where) {
    const View::Property* property = FindPropertyValue(fullDiff, name);
    if (property == nullptr) throw MergeError(where);
    return property->GetValue();
  }

  bool ProcessFullDiff(const View::Unit& diff) {
    if (merged_) throw MergeError();
    const View::Unit& previous =
        Require(diff, kPreviousValueProperty, Common::LineTag::Here(__builtin_FILE(), "Visit"));
    if (HasTrait(previous, kAddedTrait) || !AreUnitsEqual(base_, previous)) return false;
    ProcessPackedDiff(
        Require(diff, kNewValueProperty, Common::LineTag::Here(__builtin_FILE(), "Visit")));
    return true;
  }

  void ProcessPackedDiff(const View::Unit& diff) {
    if (merged_) throw MergeError();
    merged_ = HasTrait(diff, kRemovedTrait) ? nullptr : InternalMerge(base_, diff, factory_);
  }

  const View::Unit& base_;
  const UnitFactory& factory_;
  std::optional<UnitPtr> merged_;
};

// Null for a trait of the difference that adds nothing.
UnitPtr AddedTraitValue(const View::Unit& diff, const UnitFactory& factory) {
  if (!HasTrait(diff, kFullDiffTrait)) {
    return HasTrait(diff, kAddedTrait) ? CopyWithoutMarker(diff, kAddedTrait, factory) : nullptr;
  }
  const View::CompositeValue& values = AccessComposite(diff);
  if (!PropertyHasTrait(values, kPreviousValueProperty, kAddedTrait)) return nullptr;
  return CopyUnit(GetProperty(values, kNewValueProperty).GetValue(), factory);
}

}  // namespace

void MergeTraits(const View::Unit& base, const View::Unit& diff, Construction::Unit& result,
                 const UnitFactory& factory) {
  const auto add = [&](const View::Trait& trait, UnitPtr value) {
    if (value) AddTrait(result, trait.GetName(), std::move(value), factory);
  };
  ForEach(base.GetTraits(), [&](const View::Trait& trait) {
    TraitMerge merge(trait.GetValue(), factory);
    Find(diff.GetTraits(), trait.GetName(), merge);
    add(trait, merge.TakeValue());
  });
  try {
    ForEach(diff.GetTraits(), [&](const View::Trait& trait) {
      add(trait, AddedTraitValue(trait.GetValue(), factory));
    });
  } catch (const Common::Error& cause) {
    throw ModuleError(
        MergeError(Common::LineTag::Here(__builtin_FILE(), "Process")).WithReason(cause));
  }
}

}  // namespace Por::Util
