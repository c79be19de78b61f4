// Laws that hold for all trees, tried on seeded random ones.
#include <algorithm>
#include <set>
#include <vector>

#include "por/model/recursive_decoration.h"
#include "por/model/views.h"
#include "por/ops/arrays.h"
#include "por/ops/assign.h"
#include "por/ops/binary_value_operation.h"
#include "por/ops/compare.h"
#include "por/ops/copy.h"
#include "por/ops/properties.h"
#include "por/ops/traits.h"
#include "por/ops/walk.h"
#include "tests/support/errors.h"
#include "tests/support/por/foreign_unit.h"
#include "tests/support/por/random_trees.h"
#include "tests/support/por/trees.h"

namespace Por::Util {
namespace {

using namespace Testing;
using Construction::UnitPtr;

const Construction::UnitFactory& factory = GetInMemoryUnitFactory();

// All kinds, shallow and deep; every third tree is foreign.
std::vector<UnitPtr> Forest() {
  // Gives 4 * 50 = 200 trees, and the fixed seeds make repeated calls return the same ones. The
  // laws below rely on the absence of NaN, for which CompareUnits has no consistent order.
  std::vector<UnitPtr> trees;
  for (const int depth : {0, 1, 2, 4}) {
    RandomTrees random(depth, {.depth = depth});
    for (std::uint32_t i = 0; i < 50; ++i) {
      // The low values of i ask for each kind below Kind::None in turn, so that every depth covers
      // all of them before the choice is left to chance.
      UnitPtr tree = Kind(i) < Kind::None ? random.Next(Kind(i)) : random.Next();
      trees.push_back(i % 3 == 0 ? MakeForeignCopy(*tree) : std::move(tree));
    }
  }
  return trees;
}

// An order is total exactly when counting the smaller items gives ranks that reproduce it.
TEST(Laws, OrderIsTotalAndGivesZeroExactlyForEqualUnits) {
  const auto trees = Forest();
  std::vector<std::ptrdiff_t> ranks;
  for (const auto& tree : trees) {
    // Ranks for a < b = b' < c are 0, 1, 1, 3. In a cycle of three, each item would have one
    // smaller item and rank 1, so the loop below would expect 0 where CompareUnits says -1, and
    // fail.
    ranks.push_back(
        std::ranges::count_if(trees, [&](auto& other) { return IsLess(*other, *tree); }));
  }
  // Fewer distinct ranks than trees means that some trees tie, without which equality would only
  // be tried on a tree and itself.
  EXPECT_LT(std::set(ranks.begin(), ranks.end()).size(), trees.size()) << "no two are equal";
  for (std::size_t i = 0; i < trees.size(); ++i) {
    for (std::size_t j = 0; j < trees.size(); ++j) {
      const View::Unit &a = *trees[i], &b = *trees[j];
      const int expected = (ranks[i] > ranks[j]) - (ranks[i] < ranks[j]);
      ASSERT_EQ(CompareUnits(a, b), expected) << Dump(a) << Dump(b);
      ASSERT_EQ(AreUnitsEqual(a, b), expected == 0) << Dump(a) << Dump(b);
      // Equality of traits has to agree with inclusion in both directions, which also covers pairs
      // whose values differ.
      ASSERT_EQ(AreTraitsEqual(a, b), TraitsIncluded(a, b) && TraitsIncluded(b, a));
    }
  }
}

TEST(Laws, CopyIsEqualAndIndependent) {
  for (auto& tree : Forest()) {
    const UnitPtr copy = CopyUnit(*tree, factory);
    ASSERT_TRUE(SameUnits(*copy, *tree));
    ASSERT_TRUE(SameUnits(*MakeForeignCopy(*tree), *copy));
    ASSERT_TRUE(SameUnits(*CopyUnitValue(*tree, factory), View::HideTraitsUnit(*tree)));
    // The source is destroyed before the copy is read again, so a copy that still referred to
    // parts of it would be caught here.
    tree.reset();
    ASSERT_EQ(Dump(*CopyUnit(*copy, factory)), Dump(*copy));
  }
}

TEST(Laws, TraitSetIgnoresOrderAndRepetitionOfInsertions) {
  const auto trees = Forest();
  Tree forwards = Nil(), backwards = Nil();
  // Since i / 2 takes each tree twice in a row, each value is inserted once more right after
  // itself. One unit is filled from the front of the forest and the other from its back: i = 0 and
  // 1 add the first tree to one and the last tree to the other.
  for (std::size_t i = 0; i < 2 * trees.size(); ++i) {
    AddTrait(*forwards, "t", CopyUnit(*trees[i / 2], factory), factory);
    AddTrait(*backwards, "t", CopyUnit(*trees.rbegin()[i / 2], factory), factory);
  }
  EXPECT_EQ(Dump(*forwards), Dump(*backwards));
  // Holds the address of a value inside forwards, which must not change during the loop. The
  // strict IsLess between neighbours proves both that the traits are sorted and that no value is
  // stored twice.
  const View::Unit* previous = nullptr;
  ForEach((*forwards).GetTraits(), [&](const View::Trait& trait) {
    EXPECT_TRUE(previous == nullptr || IsLess(*previous, trait.GetValue()));
    previous = &trait.GetValue();
  });
}

TEST(Laws, RecursiveViewShowsTheTreeWithAllTraitsRemoved) {
  for (const auto& tree : Forest()) {
    const UnitPtr stripped = MakeForeignCopy(*tree);
    // These names must cover every trait name that the random trees use; a missing one would leave
    // traits in the stripped copy that the view hides.
    for (const char* name : {"B", "a", "ab", "c"}) RemoveTraitRecursively(*stripped, name);
    const View::RecursiveDecoration::UnitDecorator<View::HideTraitsUnit> view(*tree);
    ASSERT_TRUE(SameUnits(view, *stripped));
    // Copying through the view has to read the decorated children too, or hidden traits would
    // reappear in the copy.
    ASSERT_TRUE(SameUnits(*CopyUnit(view, factory), view));
  }
}

TEST(Laws, AssignmentIsAllOrNothingAndIdempotent) {
  const auto trees = Forest();
  int assigned = 0;
  for (const auto& original : trees) {
    for (const auto& source : trees) {
      if (!HaveSameValueType(*original, *source)) continue;
      const UnitPtr target = MakeForeignCopy(*original);
      // A refused assignment must leave the target as it was, even when the mismatch lies deep in
      // the source.
      if (ThrownBy([&] { AssignUnit(*target, *source, factory); }).IsFailure()) {
        ASSERT_TRUE(SameUnits(*target, *original));
        continue;
      }
      ++assigned;
      ASSERT_TRUE(AreTraitsEqual(*target, *original));
      // Composites are exempt because the target keeps properties that the source does not name,
      // so the two values may differ after a successful assignment.
      ASSERT_TRUE(IsComposite(*source) || AreValuesEqual(*target, *source));
      // This snapshot is taken between the two assignments, so the comparison shows that the
      // second one changes nothing.
      const UnitPtr once = CopyUnit(*target, factory);
      AssignUnit(*target, *source, factory);
      ASSERT_TRUE(SameUnits(*target, *once));
    }
  }
  // Keeps the law from passing on refusals alone: of the 200 * 200 = 40000 pairs, more than 1000
  // must really be assigned.
  EXPECT_GT(assigned, 1000);
}

// Receives both units as their concrete types, so the recorded kinds show which instantiation the
// dispatch chose.
struct KindRecorder {
  template <typename Left, typename Right>
  void Apply(Left&, const Right&) {
    pairs.emplace_back(Left::kKind, Right::kKind);
  }

  std::vector<std::pair<Kind, Kind>> pairs;
};

TEST(Laws, DispatchReachesTheCellOfEachPairOfKindsOnce) {
  RandomTrees random(1, {.depth = 0});
  // One counter runs over all 289 pairs: 20 gives left 20 / 17 = 1 and right 20 % 17 = 3. The
  // literal 17 has to follow the number of kinds.
  for (std::uint32_t pair = 0; pair < 17 * 17; ++pair) {
    const auto left = Kind(pair / 17), right = Kind(pair % 17);
    KindRecorder recorder;
    BinaryValueOperation::Dispatch(recorder, *random.Next(left), *random.Next(right));
    ASSERT_EQ(recorder.pairs, (std::vector{std::pair(left, right)}));
  }
}

// Turns events back into units.
class Rebuilder final : public UnitWalker {
 public:
  void BeginUnit() override { open_.push_back({std::exchange(next_, {}), nullptr}); }
  void EndUnit() override {
    auto [slot, unit] = std::move(open_.back());
    open_.pop_back();
    // The parent's unit must already exist here, so a walk has to report the value of a unit
    // before any of its traits, properties or elements ends.
    Construction::Unit& parent = *open_.back().unit;
    // Traits are tested first because an array can carry them as well as elements.
    if (slot.isTrait) return AddTrait(parent, slot.name, std::move(unit), factory);
    if (IsArray(parent)) return AddUnitToArray(parent, std::move(unit));
    AddProperty(parent, slot.name, std::move(unit), factory);
  }
  void Property(const Title& name) override { next_ = {name, false}; }
  void Trait(const Title& name) override { next_ = {name, true}; }
  void Nil() override { open_.back().unit = factory.CreateNil(); }
  void Boolean(bool value) override { Put(value); }
  // The Por:: prefix is needed because the member functions named Byte, Word and so on hide the
  // types of the same name inside this class.
  void Byte(Por::Byte value) override { Put(value); }
  void SByte(Por::SByte value) override { Put(value); }
  void Word(Por::Word value) override { Put(value); }
  void SWord(Por::SWord value) override { Put(value); }
  void DWord(Por::DWord value) override { Put(value); }
  void SDWord(Por::SDWord value) override { Put(value); }
  void QWord(Por::QWord value) override { Put(value); }
  void SQWord(Por::SQWord value) override { Put(value); }
  void Double(double value) override { Put(value); }
  void Blob(const Por::Blob& value) override { Put(value); }
  void Guid(const Common::Guid& value) override { Put(value); }
  void String(const Common::String& value) override { Put(value); }
  void Error(const Common::Error& value) override { Put(value); }
  void Array() override { open_.back().unit = factory.CreateArray(); }
  void Composite() override { open_.back().unit = factory.CreateComposite(); }

  UnitPtr Rebuild(const View::Unit& unit, TraitValueGuide&& guide) {
    // The walk sends no begin or end for the root itself, so its frame is opened by hand. It is
    // also the one frame left at the end, which is why the size must then be 1.
    BeginUnit();
    WalkHierarchy(unit, guide, *this);
    EXPECT_EQ(open_.size(), 1u);
    return std::move(open_.back().unit);
  }

 private:
  struct Slot {
    Title name;
    bool isTrait = false;
  };
  struct Frame {
    Slot slot;
    UnitPtr unit;
  };

  void Put(const auto& value) { open_.back().unit = factory.Create(value); }

  Slot next_;
  std::vector<Frame> open_;
};

TEST(Laws, WalkEventsAreBalancedAndRebuildTheTree) {
  for (const auto& tree : Forest()) {
    ASSERT_TRUE(SameUnits(*Rebuilder().Rebuild(*tree, WalkValueFirstGuide()), *tree));
  }

  struct ShallowGuide : TraitValueGuide {
    // With false neither the element 1 nor the trait "t" is visited, and only the bare array is
    // rebuilt.
    void Guide(TraitValueCrossroad& crossroad) override { crossroad.WalkValue(false); }
  };
  EXPECT_TRUE(SameUnits(*Rebuilder().Rebuild(*Array({1}).With("t"), ShallowGuide()), *Array()));
}

}  // namespace
}  // namespace Por::Util
