/*
 * Checks how units and errors are ordered and tested for equality, and how the pair walkers line
 * up the parts of two units. Most order tests hand a list to one helper, which takes the position
 * in the list as the expected rank and compares all pairs of positions in both directions. Cases
 * with no place in such a list, such as NaN, call the comparison directly. The walker tests log
 * events as short marks, and the length of that log decides when a walk is told to stop.
 */
#include "por/ops/compare.h"

#include <cmath>
#include <limits>
#include <vector>

#include "por/errors.h"
#include "por/ops/pair_walks.h"
#include "por/ops/properties.h"
#include "por/ops/traits.h"
#include "tests/support/por/foreign_unit.h"
#include "tests/support/por/trees.h"

namespace Por::Util {
namespace {

using namespace Testing;
using Common::Error;

void ExpectAscending(const std::vector<Tree>& trees) {
  for (std::size_t i = 0; i < trees.size(); ++i) {
    for (std::size_t j = 0; j < trees.size(); ++j) {
      // The copy makes i == j compare two separate units; a unit compared with itself can be equal
      // by identity alone, as the NaN test shows.
      const auto right = trees[j].Copy();
      // For i = 2 and j = 5 this is 0 - 1 = -1, so the result must be exactly -1, 0 or 1, and a
      // list with two equal entries fails.
      EXPECT_EQ(CompareUnits(*trees[i], *right), (i > j) - (i < j))
          << Dump(*trees[i]) << Dump(*right);
      EXPECT_EQ(AreUnitsEqual(*trees[i], *right), i == j);
    }
  }
}

TEST(Compare, OrdersByKindAndThenByValue) {
  ExpectAscending({Nil(), false, true, Byte{0}, Byte{200}, SByte{-1}, SByte{1}, Word{0},
                   Word{65535}, SWord{-1}, 1u, -1, 1, 1ull, 1ull << 63, -1ll, 0ll, -0.5, 2.0});
  // Blobs go byte by byte, not by length: {1, 9, 9} stands before {2}. Strings go by UTF-16 code
  // unit: U+1F600 starts with the surrogate 0xD83D and so precedes U+E000.
  ExpectAscending({Blob{}, Blob{0}, Blob{1, 9, 9}, Blob{2}, Blob{255}, Common::Guid{255},
                   Common::Guid{256}, u"B", u"ab", u"abc", u"\U0001F600", u"\uE000", Error()});
  // Arrays go by length before content, so {5} stands before {1, 2}.
  ExpectAscending(
      {Array(), Array({5}), Array({Tree(5).With("t")}), Array({1, 2}), Array({1, 3}), Composite()});
}

TEST(Compare, CompositesGoByTheirSortedNamesBeforeAnyValue) {
  ExpectAscending({Composite(), Composite({{"", 1}}), Composite({{"a", 1}}), Composite({{"a", 2}}),
                   Composite({{"a", 1}, {"b", 2}}), Composite({{"a", 1}, {"b", 3}}),
                   Composite({{"a", 1}, {"c", 1}}), Composite({{"b", 1}}), Composite({{"c", 1}})});
}

TEST(Compare, TraitsDecideBetweenEqualValues) {
  const Tree one = 1;
  // Traits are compared one by one in sorted order, unlike properties: the unit with A = 5 and A =
  // 3 precedes the one with A = 4 because its smallest A is 3. The value outranks all of them, so
  // 2 comes last.
  ExpectAscending({one, one.With("A", 1), one.With("A", 1).With("C"),
                   one.With("A", 5).With("A", 3).With("B", 0), one.With("A", 4), one.With("B", 1),
                   one.With("C"), 2});
}

TEST(Compare, TraitsOnTraitsDoNotDoubleTheWork) {
  // The deep trait lies between two of its name, from which only its own traits tell it apart.
  const auto nest = [](int levels) {
    auto unit = Nil().Copy();
    for (; levels > 0; --levels) {
      // A comparison that visited the nested unit twice per level would need about 2^64 visits for
      // 64 levels and not finish.
      auto outer = Nil().With("t").With("t", Nil().With("z")).Copy();
      AddTrait(*outer, "t", std::move(unit), GetInMemoryUnitFactory());
      unit = std::move(outer);
    }
    return unit;
  };
  EXPECT_TRUE(AreUnitsEqual(*nest(64), *MakeForeignCopy(*nest(64))));
  // The deeper nest is the smaller one. With two levels against one, the first "t" values are both
  // plain Nil; next, the one-level nest meets Nil with "z", and its own first trait "t" sorts
  // before "z". Each further level passes this -1 up.
  EXPECT_EQ(CompareUnits(*nest(65), *nest(64)), -1);
}

TEST(Compare, NaNEqualsOnlyItsOwnUnitAndZerosAreEqual) {
  const Tree nan = std::nan("");
  // NaN gives 1 in both directions, so it has no rank and must stay out of sorted lists.
  EXPECT_EQ(CompareUnits(*nan, *Tree(1.0)), 1);
  EXPECT_EQ(CompareUnits(*Tree(1.0), *nan), 1);
  EXPECT_TRUE(AreUnitsEqual(*nan, *nan));
  EXPECT_FALSE(AreValuesEqual(*nan, *nan));
  EXPECT_FALSE(AreUnitsEqual(*nan, *nan.Copy()));
  EXPECT_TRUE(AreUnitsEqual(*Tree(0.0), *Tree(-0.0)));
}

TEST(Compare, ErrorsGoByCodesThenCausesThenFields) {
  const auto with = [](Common::ErrorField field) { return Error(kNullItem, {}, {field}); };
  const auto caused = [](Error error, const Error& cause) {
    return std::move(error).WithReason(cause);
  };
  // Causes decide before an error's own fields: field b with cause a = 2 precedes field a with
  // cause a = 1. Field numbers do not ascend by value, as 13 stands before 0 and 2 before 1.
  ExpectAscending({Error(), Error(kTypeMismatch), Error(kNullItem), with({"a", 13}), with({"a", 0}),
                   with({"a", std::numeric_limits<std::int64_t>::min()}), with({"a", "aa"}),
                   with({"a", "b"}), with({"a", u"\u0100"}), with({"a", u"\u0001"}),
                   with({"a", u"\u0001\u0001"}), with({"b", 1}),
                   caused(with({"b", 1}), with({"a", 2})), caused(with({"a", 1}), with({"a", 1})),
                   Error(Common::ErrorCode(0x80000000))});
  EXPECT_EQ(CompareErrors(Error(kNullItem, "one"), Error(kNullItem, "another")), 0);

  const auto withoutModule = [](Common::ErrorField field) {
    return Error::Adopt(Common::ErrorRecord::CreateVerbatim(kNullItem, {}, {&field, 1}, {}));
  };
  EXPECT_EQ(CompareErrors(withoutModule({"a", "x"}), withoutModule({"a", "y"})), -1);
  EXPECT_EQ(CompareErrors(withoutModule({"a", "x"}), with({"a", "x"})), 0);
}

// Writes down what it is told, and stops once the log has reached a length.
template <typename Base, typename Item>
struct Recorder : Base {
  bool Pair(const Item&, const Item&) override { return Note("="); }
  // The event is added before the length is tested, so the log can end up longer than stopAt: with
  // 4, "=<B" has three characters and ">B" brings it to five.
  bool Note(const std::string& event) { return (log += event).size() >= stopAt; }

  std::string log;
  std::size_t stopAt = 99;
};

template <typename Item>
struct NamedRecorder : Recorder<NamedItemsWalker<Item>, Item> {
  bool LeftOnly(const Item& item) override { return this->Note("<" + Name(item)); }
  bool RightOnly(const Item& item) override { return this->Note(">" + Name(item)); }
  static std::string Name(const Item& item) { return item.GetName().GetText(); }
};

struct ArrayRecorder : Recorder<ArrayElementsWalker, View::Unit> {
  bool LeftOverflow() override { return Note("<"); }
  bool RightOverflow() override { return Note(">"); }
};

TEST(PairWalks, ReportPairsAndSinglesUntilStopped) {
  const Tree left = Composite({{"a", 1}, {"c", 1}}).With("A", 1).With("B", 2);
  const Tree right = Composite({{"b", 1}, {"c", 2}}).With("A", 1).With("B", 3).With("C", 4);
  for (const auto& [stopAt, expected] : {std::pair{99, "=<B>B>C"}, {1, "="}, {4, "=<B>B"}}) {
    NamedRecorder<View::Trait> traits;
    traits.stopAt = stopAt;
    // Traits pair up only if name and value agree, so B = 2 and B = 3 are reported as two singles.
    WalkTraitPairs(*left, *right, traits);
    EXPECT_EQ(traits.log, expected);
  }

  NamedRecorder<View::Property> properties;
  // Properties pair up by name alone, so c = 1 meets c = 2. The right-only b is reported after
  // that pair although it sorts before c.
  WalkCompositePairs(AccessComposite(*left), AccessComposite(*right), properties);
  EXPECT_EQ(properties.log, "<a=>b");

  ArrayRecorder elements;
  // Both walks share one log: the first leaves "=<<", the second adds "=" and then ">", which
  // reaches length 5 and stops it before the third element.
  elements.stopAt = 5;
  WalkArrayPairs(AccessArray(*Array({1, 2, 3})), AccessArray(*Array({1})), elements);
  WalkArrayPairs(AccessArray(*Array({1})), AccessArray(*Array({1, 2, 3})), elements);
  EXPECT_EQ(elements.log, "=<<=>");
}

}  // namespace
}  // namespace Por::Util
