#include "por/merge/merge.h"

#include <climits>
#include <cstdlib>
#include <set>

#include "host/platform/text_bundle.h"
#include "por/errors.h"
#include "por/merge/arithmetic.h"
#include "por/merge/merge_steps.h"
#include "por/model/cast.h"
#include "por/ops/compare.h"
#include "por/ops/copy.h"
#include "por/ops/traits.h"
#include "tests/support/errors.h"
#include "tests/support/por/random_trees.h"
#include "tests/support/por/trees.h"

namespace Por::Util {
namespace {

using Testing::Array;
using Testing::Composite;
using Testing::Nil;
using Testing::SameUnits;
using Testing::Tree;

struct Case {
  Tree base, diff, expected;
};

Tree Merged(const Tree& base, const Tree& diff) {
  return Merge(*base, *diff.With("PackedDiff"), GetInMemoryUnitFactory());
}

void ExpectAll(std::initializer_list<Case> cases) {
  for (const Case& row : cases) {
    EXPECT_TRUE(SameUnits(*Merged(row.base, row.diff), *row.expected)) << Testing::Dump(*row.diff);
  }
}

Tree Added(const Tree& value) { return value.With("Added"); }
Tree Removed(const Tree& value = Nil()) { return value.With("Removed"); }
Tree FullDiff(const Tree& previous, const Tree& next) {
  return Composite({{"PreviousValue", previous}, {"NewValue", next}}).With("FullDiff");
}
Tree P(const Tree& value) { return Composite({{"p", value}}); }

TEST(Merge, MarkersOfALevelChooseValueAndTraits) {
  const Tree base = Tree(1U).With("x", 1U);
  const Tree diff = Tree(u"s").With("x", 2U);
  ExpectAll({
      {base, u"s", Tree(u"s").With("x", 1U)},
      {base, diff.With("EmptyDiff").With("FullElementCopy"), base},
      {base, diff.With("FullElementCopy"), diff.With("x", 1U)},
      {base, diff.With("FullElementCopy").With("FixedTraitedFullCopy"), diff},
      {base, diff.With("TraitsOnlyDiff"), Tree(1U).With("x", 2U)},
      {1U, Array({Added(2U)}), Array({Added(2U)})},
  });
}

TEST(Merge, TraitsAreMergedByName) {
  const Tree two = Nil().With("x", 1U).With("x", 2U);
  ExpectAll({
      {two, Nil().With("x", 3U).With("y", 3U), Nil().With("x", 3U)},
      {two, Nil().With("x", Removed()), Nil()},
      {two, Nil().With("x", Added(3U)), two.With("x", 3U)},
      {two, Nil().With("x", FullDiff(1U, 5U)), Nil().With("x", 5U).With("x", 2U)},
      {two, Nil().With("x", FullDiff(1U, Removed())), Nil().With("x", 2U)},
      {two, Nil().With("x", FullDiff(9U, 5U)), two},
      {two, Nil().With("y", FullDiff(Added(Nil()), 5U)), two.With("y", 5U)},
  });
}

TEST(Merge, AddedElementsGoFirstAndRemovalIsByValue) {
  ExpectAll({
      {Array({1U, 2U, Tree(1U).With("x"), 3U}), Array({Removed(1U), Added(4U), 5U}),
       Array({4U, 2U, 3U})},
      {Array({1U, 2U}), Array({Removed(2U), Added(2U), Added(Removed(7U))}), Array({2U, 1U})},
  });
}

TEST(Merge, PropertyMarkersDependOnWhetherTheBaseHasTheProperty) {
  const Tree twelve = P(Tree(12U).With("x"));
  const Tree none = Composite();
  ExpectAll({
      {twelve, P(Removed()), none},
      {twelve, P(Removed(Array({Added(1U)}))), none},
      {twelve, P(Removed(P(Nil().With("StateDeclaration")))), none},
      {twelve, P(Added(3U)), P(3U)},
      {twelve, P(Added(Removed(3U))), P(Removed(3U))},
      {twelve, P(Removed(3U).With("AddOrUpdate")), P(Removed(3U))},
      {twelve, P(Tree(3U).With("AddOrUpdate")), P(Tree(3U).With("x"))},
      {twelve, P(Tree(3U).With("StateDeclaration")), P(3U)},
      {twelve, P(Nil().With("IncrementState", 5U)), P(Tree(17U).With("x"))},
      {twelve, P(Nil().With("DecrementState", 5U)), P(Tree(7U).With("x"))},
      {twelve, P(Nil().With("BitwiseAndState", 10U)), P(Tree(8U).With("x"))},
      {twelve, P(Nil().With("BitwiseOrState", 10U)), P(Tree(14U).With("x"))},
      {none, P(3U), none},
      {none, P(Removed(Array({Added(1U)}))), none},
      {none, P(P(Tree(3U).With("IncrementState", 5U)).With("StateDeclaration")),
       P(P(Tree(3U).With("IncrementState", 5U)))},
      {none, P(Tree(3U).With("BitwiseOrState", 4U)), P(3U)},
      {none, P(Array({Tree(3U).With("IncrementState", 5U)})), P(Array())},
      {none, P(P(Added(3U))), none},
      {none, P(Tree(3U).With("AddOrUpdate")), P(3U)},
      {none, P(P(Tree(15U).With("DecrementState", 5U))), P(P(15U))},
      {none, P(Array({Added(1U), 2U}).With("x")), P(Array({1U}).With("x"))},
  });
}

TEST(Merge, FailuresAreWrappedOnce) {
  const Tree base = P(1U).With("x", 1U);
  const std::pair<Tree, std::uint32_t> kCases[] = {
      {Composite().With("x", 2U).With("x", 3U), kCannotMerge},
      {Composite().With("x", 2U).With("x", FullDiff(1U, 5U)), kCannotMerge},
      {Composite().With("x", Composite().With("FullDiff")), kCannotMerge},
      {Composite().With("y", Composite().With("FullDiff")), kCannotMerge},
      {Composite().With("x", Nil().With("FullDiff")), kTypeMismatch},
      {P(Added(Nil().With("y", Nil().With("FullDiff")))), kCannotMerge},
      {P(Nil().With("IncrementState", 1ULL)), kCannotMerge},
      {P(Nil().With("IncrementState", 1U).With("IncrementState", 2U)), kTraitNotUnique},
  };
  for (const auto& [diff, cause] : kCases) {
    const Common::Error error = Testing::ThrownBy([&] { return Merged(base, diff); });
    EXPECT_EQ(error.GetCode(), kCannotMerge);
    EXPECT_STREQ(error.GetLineTag().function, "MergeImpl");
    EXPECT_TRUE(Testing::HasCode(error.GetCause(), cause));
  }
  EXPECT_ERROR(Merge(*base, *base, GetInMemoryUnitFactory()), kCannotMerge);
}

TEST(Merge, AFullDiffWithoutEitherValueFailsAtASiteOfItsOwn) {
  const Tree base = P(1U).With("x", 1U);
  std::set<std::uint64_t> sites;
  for (const Tree& fullDiff : {Composite({{"NewValue", 5U}}), Composite({{"PreviousValue", 1U}})}) {
    const Common::Error error = Testing::ThrownBy(
        [&] { return Merged(base, Composite().With("x", fullDiff.With("FullDiff"))); });
    const Common::LineTag where = error.GetCause().GetLineTag();
    EXPECT_EQ(std::tuple(std::string_view(where.file), std::string_view(where.function)),
              std::tuple("por/merge/merge_traits.cpp", "Visit"));
    sites.insert(where.tag);
  }
  EXPECT_EQ(sites.size(), 2u);
}

TEST(Merge, AFailureShowsBothUnits) {
  const Common::Error error =
      Testing::ThrownBy([] { return Merged(P(u"old"), P(Nil().With("IncrementState", u"new"))); });
  const Common::String text = error.GetText();
  EXPECT_LT(text.find(u"old"), text.find(u"new"));
  EXPECT_NE(text.find(u"new"), Common::String::npos);
}

[[noreturn]] void FailWithoutTexts() {
  Host::WithholdTextBundle();
  const Common::Error error =
      Testing::ThrownBy([] { return Merged(P(1U), P(Nil().With("IncrementState"))); });
  const bool wrapped =
      error.GetCode() == kCannotMerge && error.GetCause().GetCode() == kCannotMerge;
  std::_Exit(wrapped && error.GetText().empty() ? EXIT_SUCCESS : EXIT_FAILURE);
}

TEST(MergeDeathTest, AFailureIsWrappedWithoutATextBundleToo) {
  EXPECT_EXIT(FailWithoutTexts(), testing::ExitedWithCode(EXIT_SUCCESS), "");
}

TEST(Merge, AValueTakesTheDiffsKindUnlessBothAreArraysOrBothComposites) {
  constexpr int kKinds = static_cast<int>(Kind::None);
  Testing::RandomTrees trees(2);
  const Construction::UnitFactory& factory = GetInMemoryUnitFactory();
  for (int pair = 0; pair < kKinds * kKinds; ++pair) {
    const Tree base = trees.Next(Kind(pair / kKinds));
    const Tree diff = trees.Next(Kind(pair % kKinds));
    const Tree merged = MergeValues(*base, *diff, factory);
    const bool arrays = IsArray(*base) && IsArray(*diff);
    const bool composites = IsComposite(*base) && IsComposite(*diff);
    const Tree expected =
        arrays       ? MergeArrayDiff(AccessArray(*base), AccessArray(*diff), factory)
        : composites ? MergeCompositeDiff(AccessComposite(*base), AccessComposite(*diff), factory)
                     : CopyUnitValue(*diff, factory);
    EXPECT_TRUE(SameUnits(*merged, *expected)) << Testing::Dump(*base) << Testing::Dump(*diff);
    EXPECT_EQ(GetValueTypeIndex(*merged), GetValueTypeIndex(*diff));
    EXPECT_FALSE(HasTraits(*merged));
  }
}

TEST(Arithmetic, IntegersWrap) {
  const std::tuple<decltype(&Increment), Tree, Tree, Tree> kCases[] = {
      {Increment, Byte{250}, Byte{10}, Byte{4}},     {Increment, INT_MAX, 1, INT_MIN},
      {Decrement, LLONG_MIN, 1LL, LLONG_MAX},        {Decrement, Word{0}, Word{1}, Word{65535}},
      {BitwiseAnd, SByte{-1}, SByte{15}, SByte{15}}, {Increment, 1.5, 2.25, 3.75}};
  for (auto [operation, left, right, expected] : kCases) {
    operation(*left, *right);
    EXPECT_TRUE(SameUnits(*left, *expected));
  }
}

TEST(Arithmetic, OnlyEqualNumericKindsAreAccepted) {
  constexpr int kKinds = static_cast<int>(Kind::None);
  Testing::RandomTrees trees(1);
  int accepted = 0;
  std::set<std::uint64_t> refusedAt;
  for (const auto operation : {Increment, Decrement, BitwiseAnd, BitwiseOr}) {
    for (int pair = 0; pair < kKinds * kKinds; ++pair) {
      const Tree before = trees.Next(Kind(pair / kKinds));
      Tree left = before;
      const Common::Error error =
          Testing::ThrownBy([&] { operation(*left, *trees.Next(Kind(pair % kKinds))); });
      if (error.IsSuccess()) {
        ++accepted;
        continue;
      }
      EXPECT_TRUE(SameUnits(*left, *before));
      // One location for every refused pair, whatever the operation.
      const Common::LineTag where = error.GetLineTag();
      EXPECT_EQ(std::tuple(std::string_view(where.file), std::string_view(where.function)),
                std::tuple("por/merge/arithmetic.cpp", "Apply"));
      refusedAt.insert(where.tag);
    }
  }
  EXPECT_EQ(accepted, 34);
  EXPECT_EQ(refusedAt.size(), 1u);
}

}  // namespace
}  // namespace Por::Util
