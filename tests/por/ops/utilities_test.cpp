/*
 * Exercises the helpers that assign, copy, query and change units in memory. Most tests build
 * small trees, call a helper and compare the whole result, traits included, with an expected tree.
 * Where a helper can refuse, the error code is checked, and for assignment also that the target
 * stayed untouched. Several tests contrast helpers that look alike but differ in whether they
 * throw, heed traits or enter arrays.
 */
#include <bit>

#include "por/errors.h"
#include "por/model/views.h"
#include "por/ops/arrays.h"
#include "por/ops/assign.h"
#include "por/ops/copy.h"
#include "por/ops/map_element.h"
#include "por/ops/properties.h"
#include "por/ops/traits.h"
#include "por/ops/walk.h"
#include "tests/support/errors.h"
#include "tests/support/por/trees.h"

namespace Por::Util {
namespace {

using namespace Testing;

const Construction::UnitFactory& factory = GetInMemoryUnitFactory();

TEST(Assign, WritesValuesAndKeepsTheRestOfTheTarget) {
  Tree target = Composite({{"A", Tree(0).With("t")}, {"B", Array({u"x", u"y"})}, {"C", 5}});
  // Properties merge but arrays are replaced whole: A takes the 1 and keeps its own "t", C stays
  // because the source does not name it, and the two strings in B give way to one Nil that brings
  // its trait along.
  AssignUnit(*target, *Composite({{"A", 1}, {"B", Array({Nil().With("u")})}}), factory);
  const Tree expected =
      Composite({{"A", Tree(1).With("t")}, {"B", Array({Nil().With("u")})}, {"C", 5}});
  EXPECT_TRUE(SameUnits(*target, *expected));

  // A source may carry the same traits as the target or hide its own; neither changes anything
  // here. Differing traits are refused, as the next test shows.
  AssignUnit(*target, *target, factory);
  AssignUnit(*target, View::HideTraitsUnit(*target), factory);
  EXPECT_TRUE(SameUnits(*target, *expected));
}

TEST(Assign, RefusesBeforeTheFirstWrite) {
  const Tree original = Composite({{"A", 0}, {"B", 0}});
  // In three of the rows A = 1 is acceptable and comes before the offending property, so writing
  // while checking would leave A changed.
  for (const auto& [source, code] : std::initializer_list<std::pair<Tree, Common::ErrorCode>>{
           {Composite({{"A", 1}, {"Z", 1}}), kAssignUnknownProperty},
           {Composite({{"A", 1}, {"B", 1u}}), kAssignKindMismatch},
           {Nil(), kAssignKindMismatch},
           {Composite({{"A", 1}, {"B", Tree(1).With("t")}}), kAssignTraitsMismatch},
           {Composite({{"A", 1}}).With("t"), kAssignTraitsMismatch}}) {
    Tree target = original;
    const View::Unit& unit = *source;
    EXPECT_ERROR(AssignUnit(*target, unit, factory), code);
    EXPECT_TRUE(SameUnits(*target, *original));
  }
}

TEST(Copy, KeepsEveryBitOfADouble) {
  // These are a negative zero and a NaN with extra bits. Comparing doubles would not do, since
  // -0.0 equals 0.0 and NaN differs from itself.
  for (const std::uint64_t bits : {0x8000000000000000, 0xFFF8000000001234}) {
    const auto copy = CopyUnit(*Tree(std::bit_cast<double>(bits)), factory);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(AsValue<double>(*copy)->Get()), bits);
  }
}

TEST(Arrays, ReadersAreNeutralAndAccessorsThrowForOtherKinds) {
  Tree array = Array({Tree(1).With("X"), 2});
  EXPECT_EQ(GetArraySize(*array), 2u);
  EXPECT_ERROR(ReadArrayElement(*array, 2), kIndexOutOfRange);
  // The element 1 carries "X", so it is not the same unit as a plain 1, though its value is the
  // same.
  EXPECT_FALSE(IsUnitInArray(*array, *Tree(1)));
  EXPECT_TRUE(IsUnitInArray(*array, *Tree(2)));
  EXPECT_TRUE(IsValueInArray(*array, *Tree(1)));

  // The property named "0" shows that a composite is not indexed like an array. Adding to it does
  // nothing and reading yields null, while AccessArray throws.
  Tree other = Composite({{"0", 1}});
  AddUnitToArray(*other, factory.CreateNil());
  EXPECT_EQ(GetArraySize(*other), 0u);
  EXPECT_EQ(ReadArrayElement(*other, 0), nullptr);
  EXPECT_FALSE(IsValueInArray(*other, *Tree(1)));
  EXPECT_ERROR(AccessArray(*other), kTypeMismatch);

  int calls = 0;
  // Returning true ends the loop, so the two elements cause one call. The composite is refused
  // before the processor is called, which keeps the count at 1.
  const auto stop = [&calls](const View::Unit&) { return ++calls > 0; };
  FunctionProcessor<const View::Unit, decltype(stop)> processor(stop);
  ForEachArrayElement(*array, processor);
  EXPECT_ERROR(ForEachArrayElement(*other, processor), kTypeMismatch);
  EXPECT_EQ(calls, 1);
}

TEST(Traits, Queries) {
  const Tree tree = Array().With("One", Tree(u"x").With("t")).With("Two", 1).With("Two", 2);
  // The stored value has a trait of its own, which this query by value ignores. The kind still
  // counts: 2u does not match 2.
  EXPECT_TRUE(HasTraitWithValue(*tree, "One", u"x"));
  EXPECT_TRUE(HasTraitWithValue(*tree, "Two", *Tree(2)));
  EXPECT_FALSE(HasTraitWithValue(*tree, "Two", *Tree(2u)));
  EXPECT_TRUE(SameUnits(GetUniqueTraitByName(*tree, "One"), *Tree(u"x").With("t")));
  EXPECT_ERROR(GetUniqueTraitByName(*tree, "Two"), kTraitNotUnique);
  EXPECT_ERROR(GetUniqueTraitByName(*tree, "one"), kTraitNotFound);
  EXPECT_TRUE(IsSearchable(*tree.With("Searchable")));
  EXPECT_FALSE(IsSearchable(*Composite().With("Searchable")));

  const Tree marked = Nil().With("t");
  // The search goes down through properties at any depth, but neither into array elements nor into
  // the values of traits, as the next line shows.
  EXPECT_TRUE(HasTraitAnywhere(*Composite({{"a", Composite({{"b", marked}})}, {"z", 1}}), "t"));
  EXPECT_FALSE(HasTraitAnywhere(*Composite({{"a", Array({marked})}}).With("u", marked), "t"));
}

TEST(Traits, ApplyingAndRemoving) {
  const Tree source = Nil().With("T", Tree(1).With("x")).With("T", 2);
  Tree target = Nil().With("T", 1);
  // T = 1 counts as present although the source's 1 carries "x", so only T = 2 is added.
  // ApplyTraits compares whole units and then adds the 1 with "x" beside the plain one.
  ApplyMissingTraits(*source, *target, factory);
  EXPECT_TRUE(SameUnits(*target, *Nil().With("T", 1).With("T", 2)));
  ApplyTraits(*source, *target, factory);
  EXPECT_TRUE(SameUnits(*target, *source.With("T", 1)));

  const Tree marked = Nil().With("t");
  Tree tree =
      Composite({{"a", Array({marked, marked})}, {"b", marked}}).With("t").With("u", marked);
  // The four are both array elements, b and the root. Unlike HasTraitAnywhere this enters arrays,
  // but the "t" inside the value of "u" stays.
  EXPECT_EQ(RemoveTraitRecursively(*tree, "t"), 4u);
  EXPECT_TRUE(
      SameUnits(*tree, *Composite({{"a", Array({Nil(), Nil()})}, {"b", Nil()}}).With("u", marked)));
}

TEST(Properties, MissingNamesAndWrongKindsThrow) {
  Tree tree = Composite({{"a", 1}, {"b", 2}});
  AddTraitToProperty(*tree, "a", "t", factory);
  DeleteProperty(*tree, "b");
  EXPECT_TRUE(SameUnits(*CopyCompositeOrCreateEmpty(&*tree, factory),
                        *Composite({{"a", Tree(1).With("t")}})));
  EXPECT_TRUE(PropertyHasTrait(AccessComposite(*tree), "a", "t"));
  // Both calls report the same code and text, but the error is raised in different functions,
  // which the line tags below tell apart.
  const Common::Error own = ThrownBy([&] { AddTraitToProperty(*tree, "b", "t", factory); });
  const Common::Error shared = ThrownBy([&] { GetPropertyValue(*tree, "b"); });
  for (const Common::Error& error : {own, shared}) {
    EXPECT_TRUE(HasCode(error, kPropertyNotFound));
    EXPECT_EQ(error.GetText(), u"The property 'b' was not found.");
  }
  EXPECT_STREQ(own.GetLineTag().function, "Visit");
  EXPECT_STREQ(shared.GetLineTag().function, "CheckPropertyValidity");

  Tree array = Array();
  EXPECT_ERROR(HasProperty(*array, "a"), kTypeMismatch);
  EXPECT_ERROR(DeleteProperty(*array, "a"), kTypeMismatch);
  EXPECT_ERROR(AddPropertyCopy(*array, "a", *tree, factory), kTypeMismatch);
  EXPECT_ERROR(CopyCompositeOrCreateEmpty(&*array, factory), kTypeMismatch);
  EXPECT_TRUE(SameUnits(*CopyCompositeOrCreateEmpty(nullptr, factory), *Composite()));
}

TEST(FindMapElement, TakesTheFirstEntryWithTheKey) {
  const auto entry = [](const Tree& key, int value) {
    return Composite({{"first", key}, {"second", value}});
  };
  // Unusable entries are passed over: 7 is no composite, and the next one has no "first". The
  // third matches "a" but has no "second", so the search ends there with null although a complete
  // entry for "a" follows.
  const Tree map = Array({7, Composite({{"second", 9}}), Composite({{"first", u"a"}}),
                          entry(u"a", 1), entry(u"b", 2), entry(u"b", 3), entry(5, 4)});
  const auto find = [](const Tree& tree, const Title& key) {
    const View::Unit* value = FindMapElement(&*tree, key);
    // All stored values are positive, so -1 can stand for a null result.
    return value != nullptr ? AsValue<int>(*value)->Get() : -1;
  };
  EXPECT_EQ(find(map, "a"), -1);
  EXPECT_EQ(find(map, "b"), 2);
  EXPECT_EQ(find(map, "c"), -1);
  EXPECT_EQ(find(map, ""), 4);
  // A composite is not searched as a list of entries; the key is taken as a property name, which
  // gives 1.
  EXPECT_EQ(find(entry(u"a", 1), "second"), 1);
  EXPECT_EQ(find(u"a", "a"), -1);
}

TEST(FindFirstLeaf, FollowsFirstPropertiesAndStopsAtAnArray) {
  Tree tree = Composite({{"a", Composite({{"b", Array({1})}, {"c", 2}})}, {"d", u"x"}});
  // The path goes from a to b, the first property at each level, and ends at the array without
  // entering it.
  EXPECT_TRUE(SameUnits(*FindFirstLeaf(&*tree), *Array({1})));
  Tree empty = Composite();
  // An empty composite has nothing to descend into and is returned itself, as the same object.
  EXPECT_EQ(FindFirstLeaf(&*empty), &*empty);
}

}  // namespace
}  // namespace Por::Util
