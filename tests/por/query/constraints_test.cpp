/*
 * Checks what constraints write into a query when they are applied. A constraint leaves a trait
 * holding its operand on the target and, where the target is missing or of an unsuitable shape,
 * first puts a pattern value there. The second test covers operands that are still empty when the
 * constraint is made.
 */
#include "por/query/constraints.h"

#include <gtest/gtest.h>

#include "por/errors.h"
#include "por/ops/traits.h"
#include "tests/support/errors.h"
#include "tests/support/por/sample_tree.h"

namespace Por {
namespace {

using namespace Testing;

TEST(Constraints, WriteTheirPatternOverAMissingOrExistingTarget) {
  const Tree composite = Composite({{"A", 1u}}).With("X"), text = Tree(u"id").With("X");
  const Tree existing = Tree(9).With("Old");
  const struct {
    Constraint constraint;
    const char* trait;
    Tree operand, made;
    bool keepsTarget;
  } cases[] = {
      {Is("Plan"), "Is", u"Plan", Composite(), true},
      {EqualValue(Unit(*composite)), "EqualValue", composite, Composite(), true},
      {EqualValue(Unit(*text)), "EqualValue", text, u"id", true},
      {Not(5), "Not", 5u, 0u, false},
      {ValueIn({7, 3, 3}), "ValueIn", Array({3u, 7u}), 0u, false},
      {IncludedInArray(Unit(*text)), "IncludedInArray", text, Array(), false},
  };
  for (const auto& test : cases) {
    const Unit query(*Composite({{"Existing", existing}}));
    for (const char* name : {"Existing", "Missing"}) query.Get(name).Apply(test.constraint);
    // Constraints that keep their target leave the 9 and its "Old" trait in place; the others
    // replace both with the pattern.
    const Tree& kept = test.keepsTarget ? existing : test.made;
    EXPECT_TRUE(SameUnits(query.GetUnit(),
                          *Composite({{"Existing", kept.With(test.trait, test.operand)},
                                      {"Missing", test.made.With(test.trait, test.operand)}})));
  }
}

TEST(Constraints, ReadTheirOperandWhenApplied) {
  Unit operand, query;
  const Constraint equal = EqualValue(operand);
  // The operand holds nothing yet, so applying fails, and the failure must not leave a half-made
  // "ID" behind in the query.
  EXPECT_ERROR(query.Get("ID").Apply(equal), kInvalidAccess);
  EXPECT_FALSE(query.Exists());

  // With an empty operand this still makes the array but adds no trait. On a target that exists,
  // EqualValue then has no effect instead of failing.
  query.Apply(IncludedInArray(operand));
  query.Apply(equal);
  EXPECT_TRUE(query.IsArray());
  EXPECT_FALSE(Util::HasTraits(query.GetUnit()));

  // The constraint made earlier sees this value, which shows that the operand is read on applying
  // and not on construction.
  operand.SetDWord(1);
  query.Apply(equal);
  EXPECT_TRUE(query.Has("^EqualValue"));
}

}  // namespace
}  // namespace Por
