#include "por/merge/merge.h"

#include <algorithm>
#include <vector>

#include "por/errors.h"
#include "por/merge/markers.h"
#include "por/merge/merge_steps.h"
#include "por/merge/messages.h"
#include "por/model/cast.h"
#include "por/model/views.h"
#include "por/ops/binary_value_operation.h"
#include "por/ops/compare.h"
#include "por/ops/copy.h"
#include "por/ops/print.h"
#include "por/ops/traits.h"

namespace Por::Util {

using Construction::UnitFactory;
using Construction::UnitPtr;

namespace {

UnitPtr MergeImpl(const View::Unit& base, const View::Unit& diff, const UnitFactory& factory) {
  try {
    return InternalMerge(base, diff, factory, /*requirePackedDiff=*/true);
  } catch (const Common::Error& cause) {
    const Common::StringView pattern = Common::Localized(MergeFailedKey);
    const Common::String text =
        pattern.empty() ? u"" : FormatMessage(pattern, PrintUnit(base), PrintUnit(diff));
    throw ModuleError(MakeModuleError(kCannotMerge, text).WithReason(cause));
  }
}

// The value of a merged unit for each pair of kinds: a copy of the diff's value, except that two
// arrays or two composites merge level by level.
class MergeValueOperation {
 public:
  MergeValueOperation(const View::Unit& diff, const UnitFactory& factory)
      : diff_(diff), factory_(factory) {}

  void Apply(const View::ArrayValue& base, const View::ArrayValue& diff) {
    result_ = MergeArrayDiff(base, diff, factory_);
  }
  void Apply(const View::CompositeValue& base, const View::CompositeValue& diff) {
    result_ = MergeCompositeDiff(base, diff, factory_);
  }
  void Apply(const auto&, const auto&) { result_ = CopyUnitValue(diff_, factory_); }

  UnitPtr TakeResult() { return std::move(result_); }

 private:
  const View::Unit& diff_;
  const UnitFactory& factory_;
  UnitPtr result_;
};

}  // namespace

UnitPtr Merge(const View::Unit& base, const View::Unit& diff, const UnitFactory& factory) {
  return MergeImpl(base, diff, factory);
}

UnitPtr InternalMerge(const View::Unit& base, const View::Unit& diff, const UnitFactory& factory,
                      bool requirePackedDiff) {
  if (requirePackedDiff && !HasTrait(diff, kPackedDiffTrait)) throw MergeError();
  if (IsEmptyDiff(diff)) return CopyUnit(base, factory);

  if (HasTrait(diff, kFullElementCopyTrait)) {
    UnitPtr copy = CopyUnit(diff, factory);
    RemoveTrait(*copy, kPackedDiffTrait);
    RemoveTrait(*copy, kFullElementCopyTrait);
    if (RemoveTrait(*copy, kFixedTraitedFullCopyTrait) == 0) ApplyTraits(base, *copy, factory);
    return copy;
  }

  UnitPtr result = HasTrait(diff, kTraitsOnlyDiffTrait) ? CopyUnitValue(base, factory)
                                                        : MergeValues(base, diff, factory);
  MergeTraits(base, diff, *result, factory);
  return result;
}

UnitPtr MergeValues(const View::Unit& base, const View::Unit& diff, const UnitFactory& factory) {
  MergeValueOperation operation(diff, factory);
  BinaryValueOperation::Dispatch(operation, base, diff);
  return operation.TakeResult();
}

UnitPtr MergeArrayDiff(const View::ArrayValue& base, const View::ArrayValue& diff,
                       const UnitFactory& factory) {
  UnitPtr result = factory.CreateArray();
  Construction::ArrayValue& elements = AccessArray(*result);

  std::vector<const View::Unit*> removed;
  ForEach(diff, [&](const View::Unit& element) {
    if (HasTrait(element, kRemovedTrait)) {
      removed.push_back(&element);
    } else if (HasTrait(element, kAddedTrait)) {
      elements.PushBack(CopyWithoutMarker(element, kAddedTrait, factory));
    }
  });
  ForEach(base, [&](const View::Unit& element) {
    const auto removes = [&element](const View::Unit* value) {
      return AreValuesEqual(*value, element);
    };
    if (std::ranges::none_of(removed, removes)) elements.PushBack(CopyUnit(element, factory));
  });
  return result;
}

UnitPtr CopyWithoutMarker(const View::Unit& unit, const Title& marker, const UnitFactory& factory) {
  return CopyUnit(View::ExcludeTraitUnit(unit, marker), factory);
}

ModuleError MergeError(Common::LineTag where) {
  return MakeModuleError(kCannotMerge, OperationFailedKey, where);
}

}  // namespace Por::Util
