/*
 * Builds constraints, each a stored function that later writes a pattern into a target unit. The
 * target's own value gives the kind to compare, and a trait named after the constraint holds the
 * operand. The functions capture their arguments by value, so a constraint does not depend on the
 * caller's variables.
 */
#include "por/query/constraints.h"

#include <utility>

#include "common/text/format_message.h"
#include "por/model/module_error.h"
#include "por/ops/arrays.h"
#include "por/ops/copy.h"
#include "por/query/messages.h"

namespace Por {
namespace {

// Wraps the function in a class of its own. Apply is const, so the function must be callable as
// const; a mutable lambda would not compile.
template <typename Function>
Constraint MakeConstraint(Function function) {
  class FunctionConstraint final : public Detail::ValueConstraint {
   public:
    explicit FunctionConstraint(Function apply) : apply_(std::move(apply)) {}
    void Apply(Unit& target) const override { apply_(target); }

   private:
    Function apply_;
  };
  return std::make_unique<FunctionConstraint>(std::move(function));
}

// The store compares only units of one kind, so a pattern's own value must be of the operand's.
void SetToKindOf(const ConstUnit& operand, Unit& target) {
  // Without an operand there is no kind to take over, so this throws and names the target's path.
  if (!operand) {
    throw MakeModuleError(kInvalidAccess,
                          Common::FormatMessage(MissingOperandKey, target.GetPath()));
  }
  const Construction::UnitFactory& factory = target.GetFactory();
  // An empty composite is enough to give the kind; for other kinds the operand's value is copied.
  target.Set(operand.IsComposite() ? factory.CreateComposite()
                                   : Util::CopyUnitValue(operand.GetUnit(), factory));
}

}  // namespace

Constraint Is(const Common::String& typeName) {
  return MakeConstraint([typeName](Unit& target) {
    // A value already present is kept, and with it whatever was set up below it.
    if (!target) target.Set(target.GetFactory().CreateComposite());
    target.GetTrait("Is").Set(target.GetFactory().CreateString(typeName));
  });
}

Constraint Is(std::string_view utf8TypeName) { return Is(Common::ToUtf16String(utf8TypeName)); }

Constraint EqualValue(const ConstUnit& operand) {
  return MakeConstraint([operand](Unit& target) {
    // Only a target without a value takes its kind from the operand.
    if (!target) SetToKindOf(operand, target);
    target.GetTrait("EqualValue").Set(operand);
  });
}

Constraint Not(std::uint32_t value) {
  return MakeConstraint([value](Unit& target) {
    // The zero just makes the target a DWord; the number to compare is in the trait.
    target.SetDWord(0);
    target.GetTrait("Not").Set(target.GetFactory().CreateDWord(value));
  });
}

Constraint ValueIn(const std::set<std::uint32_t>& values) {
  return MakeConstraint([values](Unit& target) {
    const Construction::UnitFactory& factory = target.GetFactory();
    Construction::UnitPtr array = factory.CreateArray();
    // A std::set runs in ascending order without duplicates, so {3, 1} gives the array 1, 3. An
    // empty set gives an empty array.
    for (const std::uint32_t value : values) AddUnitToArray(*array, factory.CreateDWord(value));
    target.SetDWord(0);
    target.GetTrait("ValueIn").Set(std::move(array));
  });
}

Constraint IncludedInArray(const ConstUnit& operand) {
  return MakeConstraint([operand](Unit& target) {
    // The empty array replaces the target's value; the operand goes into the trait.
    target.Set(target.GetFactory().CreateArray());
    target.GetTrait("IncludedInArray").Set(operand);
  });
}

}  // namespace Por
