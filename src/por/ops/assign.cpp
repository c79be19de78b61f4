#include "por/ops/assign.h"

#include <vector>

#include "por/messages.h"
#include "por/model/module_error.h"
#include "por/ops/binary_value_operation.h"
#include "por/ops/compare.h"
#include "por/ops/copy.h"

namespace Por::Util {
namespace {

void EnsureUnitsCanBeAssigned(const View::Unit& source, const View::Unit& target) {
  if (!TraitsIncluded(source, target)) {
    throw MakeModuleError(kAssignTraitsMismatch, AssignTraitsMismatchKey);
  }
}

// One pass over a pair of trees. Both passes reach the same pairs, so once the checking one has
// come through, the writing one cannot be refused halfway.
class AssignPass {
 public:
  enum Mode { kCheck, kPerform };

  AssignPass(Mode mode, const Construction::UnitFactory& factory)
      : mode_(mode), factory_(factory) {}

  void Run(Modification::Unit& target, const View::Unit& source) {
    if (mode_ == kCheck) EnsureUnitsCanBeAssigned(source, target);
    BinaryValueOperation::Dispatch(*this, target, source);
  }

  template <typename Target, typename Source>
  void Apply(Target& target, const Source& source) {
    if constexpr (Target::kKind != Source::kKind) {
      Refuse(Common::LineTag::Here());
    } else if constexpr (Target::kKind == Kind::Composite) {
      ForEach(source, [&](const View::Property& property) { Process(target, property); });
    } else if constexpr (Target::kKind == Kind::Array) {
      if (mode_ == kPerform) Refill(target, source);
    } else if constexpr (Target::kKind != Kind::Nil) {
      if (mode_ == kPerform) target.Set(source.Get());
    }
  }

 private:
  // Kept apart so that the 272 mismatching pairs share one throw.
  [[noreturn]] static void Refuse(const Common::LineTag& where) {
    throw MakeModuleError(kAssignKindMismatch, AssignKindMismatchKey, where);
  }

  void Process(Modification::CompositeValue& target, const View::Property& source) {
    const bool found = Find(target, source.GetName(), [&](Modification::Property& property) {
      Run(property.GetValue(), source.GetValue());
    });
    if (!found) throw MakeModuleError(kAssignUnknownProperty, AssignUnknownPropertyKey);
  }

  // Reads everything before clearing: the source may be a view of the target.
  void Refill(Modification::ArrayValue& target, const View::ArrayValue& source) const {
    std::vector<Construction::UnitPtr> copies;
    ForEach(source, [&](const View::Unit& unit) { copies.push_back(CopyUnit(unit, factory_)); });
    target.Clear();
    for (const Construction::UnitPtr& copy : copies) target.PushBack(*copy);
  }

  Mode mode_;
  const Construction::UnitFactory& factory_;
};

}  // namespace

void AssignUnit(Modification::Unit& target, const View::Unit& source,
                const Construction::UnitFactory& factory) {
  if (&target == &source) return;
  AssignPass(AssignPass::kCheck, factory).Run(target, source);
  AssignPass(AssignPass::kPerform, factory).Run(target, source);
}

}  // namespace Por::Util
