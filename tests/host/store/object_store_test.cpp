/*
 * Checks the object store over a test database: what counts as one object, how patterns find
 * objects, how a report is sorted, limited, masked or counted, and what remains after a reopening
 * or a failed write. Objects are built as trees, put into the store of a TestStore and read back,
 * often reduced to their IDs so that order and membership show at once. The first test needs no
 * store: it checks that a difference merged into the old tree gives the new one. Where the stored
 * data itself matters, a second ObjectStore is opened over the same database.
 */
#include "host/store/object_store.h"

#include <gmock/gmock.h>

#include "common/errors.h"
#include "host/store/difference.h"
#include "por/errors.h"
#include "por/handle/data_accessor.h"
#include "por/merge/merge.h"
#include "tests/support/errors.h"
#include "tests/support/por/random_trees.h"
#include "tests/support/por/trees.h"
#include "tests/support/store/test_store.h"

namespace Host {
namespace {

using Testing::Array;
using Testing::Composite;
using testing::ElementsAre;
using Testing::Nil;
using Testing::SameUnits;
using Testing::Tree;

// The constant Other beside Value gives a difference or a mask something to leave out. The type
// goes into the trait Is, by which Things selects.
Tree Thing(unsigned id, const Tree& value, const char16_t* type = u"Thing") {
  return Composite({{"ID", id}, {"In", Composite({{"Value", value}, {"Other", 0}})}})
      .With("Is", type);
}

Dml::ViewSpec Things(const Tree& options = Nil()) {
  return Dml::ViewSpec(Composite().With("Is", u"Thing").Copy(), options.Copy());
}

// Keeps the order of the objects, so callers check sorting as well as membership.
std::vector<unsigned> Ids(const std::vector<Object>& objects) {
  std::vector<unsigned> ids;
  for (const Object& object : objects)
    ids.push_back(Por::ConstDataAccessor(object)["ID"].Get<unsigned>());
  return ids;
}

TEST(Difference, MergingItGivesTheNewTree) {
  Testing::RandomTrees trees(7);
  for (int i = 0; i < 2000; ++i) {
    // Both trees of a pair get the same root kind: i = 0, 4, 8 and so on give arrays, 500 of the
    // 2000 pairs, and the others composites.
    const Por::Kind kind = i % 4 != 0 ? Por::Kind::Composite : Por::Kind::Array;
    const auto before = trees.Next(kind);
    const auto after = trees.Next(kind);
    ASSERT_TRUE(SameUnits(
        *Por::Util::Merge(*before, *MakeDifference(*before, *after), Por::GetInMemoryUnitFactory()),
        *after));
  }
  // Only Value differs between the two things, so ID and Other are absent from the difference. The
  // new value 2 stands there whole, marked by two traits as a replacement, and the root alone
  // carries PackedDiff.
  const Tree replaced = Tree(2U).With("FullElementCopy").With("FixedTraitedFullCopy");
  EXPECT_TRUE(SameUnits(*MakeDifference(*Thing(1, 1U), *Thing(1, 2U)),
                        *Composite({{"In", Composite({{"Value", replaced}})}}).With("PackedDiff")));
}

TEST(ObjectStore, KeyAndTypesMakeAnObjectsIdentity) {
  Testing::TestStore test;
  // Four puts leave three objects: the second Thing 2 replaces the first, while the object of type
  // Other with the same ID stays beside it.
  for (const Tree& object :
       {Thing(2, u"old"), Thing(1, u"a"), Thing(2, u"new"), Thing(2, u"b", u"Other")})
    test.store.Put(*object);
  // Thing 2 comes before Thing 1 although its new value was put later, so a replacement keeps the
  // object's place.
  EXPECT_THAT(Ids(test.store.Report(Things())), ElementsAre(2, 1));
  // With EqualValue the trait's 2 is compared and not the 0 that carries it. The pattern names no
  // type, so both objects with ID 2 match.
  EXPECT_THAT(Ids(test.store.FindAll(*Composite({{"ID", Tree(0U).With("EqualValue", 2U)}}))),
              ElementsAre(2, 2));
  EXPECT_TRUE(SameUnits(*test.store.FindFirst(*Composite({{"ID", 2U}})), *Thing(2, u"new")));
  EXPECT_THAT(Ids(test.store.FindAll(*Composite({{"ID", Tree(0U).With("Not", 2U)}}))),
              ElementsAre(1));
  EXPECT_ERROR(test.store.FindAll(*Composite().With("Unknown")), Por::kBadPattern);
}

// The index compares stored values without their traits.
TEST(ObjectStore, KeysAndGuidsAreFoundWhateverTraitsTheyCarry) {
  constexpr Common::Guid kOwner = Common::Guid::Literal("00000007-0000-4000-8000-000000000000");
  Testing::TestStore test;
  const Tree owner = Tree(kOwner).With("Hidden");
  // The same kinds of values are stored once with traits and once bare, and each pattern below has
  // to find them either way.
  test.store.Put(*Composite({{"ID", Tree(1U).With("PrimaryKey")}, {"Owner", owner}}));
  test.store.Put(*Composite({{"ID", 2U}, {"Owner", kOwner}}));
  test.store.Put(*Composite({{"ID", Tree(u"three").With("PrimaryKey").With("Note", u"n")}}));
  const std::pair<Tree, std::vector<unsigned>> kCases[] = {
      {Composite({{"ID", 1U}}), {1}},
      {Composite({{"ID", Tree(0U).With("EqualValue", 2U)}}), {2}},
      {Composite({{"Owner", kOwner}}), {1, 2}},
      {Composite({{"Owner", Tree(Common::Guid()).With("EqualValue", kOwner)}}), {1, 2}},
      {Composite({{"ID", 3U}}), {}},
  };
  for (const auto& [pattern, ids] : kCases) {
    EXPECT_EQ(Ids(test.store.FindAll(*pattern)), ids) << Testing::Dump(*pattern);
  }
  // Ids reads unsigned numbers, so the object with the text ID is checked by its presence alone.
  EXPECT_NE(test.store.FindFirst(*Composite({{"ID", u"three"}})), nullptr);
}

TEST(ObjectStore, SortsThenLimitsThenMasks) {
  Testing::TestStore test;
  // Object 4 has no Value to sort by, and Things 1 and 3 tie at 5. These are the two edge cases of
  // the orders below.
  for (const Tree& object :
       {Composite({{"ID", 4U}}).With("Is", u"Thing"), Thing(1, 5U), Thing(2, 9U), Thing(3, 5U)})
    test.store.Put(*object);
  // The field to sort by is given as a path, In and then Value, with the direction as a trait on
  // an empty value.
  const auto by = [](const char* direction) {
    return Composite({{"In", Composite({{"Value", Nil().With(direction)}})}});
  };
  const auto sorted = [&](const Tree& sorting) {
    return Ids(test.store.Report(Things(Composite({{"SortingOptions", sorting}}))));
  };
  EXPECT_THAT(sorted(Array({by("Ascending ")})), ElementsAre(1, 3, 2, 4));
  // Descending turns the tie round too, 3 before 1, but the object without a value stays last in
  // both directions.
  EXPECT_THAT(sorted(by("Descending")), ElementsAre(2, 3, 1, 4));
  // The objects have no field of this name, yet it sorts them by the time of their put: 4 went in
  // first and so comes last.
  EXPECT_THAT(sorted(Array({Composite({{"DmlTimeStamp", Nil().With("Descending")}})})),
              ElementsAre(3, 2, 1, 4));

  const Tree mask = Composite({{"In", Composite({{"Value", Nil()}, {"Absent", Nil()}})}});
  // Sorting puts Thing 2 with its 9 first, and the limit keeps it alone. A limit applied before
  // the sort would have kept object 4, the first one put.
  const auto rows = test.store.Report(Things(
      Composite({{"SortingOptions", by("Descending")}, {"LimitOptions", 1U}, {"Mask", mask}})));
  ASSERT_EQ(rows.size(), 1U);
  // ID and type stay although the mask does not name them. Other is dropped, and Absent, which the
  // object lacks, adds nothing.
  EXPECT_TRUE(SameUnits(
      *rows[0], *Composite({{"ID", 2U}, {"In", Composite({{"Value", 9U}})}}).With("Is", u"Thing")));

  const Tree counter = Composite({{"CounterObjectTemplate", Composite({{"ID", 0U}})}});
  const auto count =
      test.store.Report(Things(Composite({{"Counter", counter}, {"LimitOptions", 1U}})));
  // The count replaces the rows by one object made from the template. It is 4 and not 1, so the
  // limit does not cut what is counted.
  EXPECT_TRUE(SameUnits(*count.at(0), *Composite({{"ID", 0U}, {"CounterValue", 4U}})));
}

TEST(ObjectStore, ReopeningFindsEveryKindAndDoesNotSeedAgain) {
  Testing::TestStore test;
  Testing::RandomTrees trees(3);
  std::vector<Tree> written;
  test.store.Change([&](ObjectStore::Transaction& transaction) {
    transaction.Put(*Thing(999, 0U));
    for (unsigned id = 0; id < 200; ++id)
      transaction.Put(*written.emplace_back(Thing(id, trees.Next())));
    // The erase finds its object by ID and type, so the differing value does not matter. Within
    // one transaction the later change wins, and 999 must not come back.
    transaction.Erase(*Thing(999, Nil()));
  });

  const ObjectStore reopened(test.database, []() -> std::vector<Object> {
    // ADD_FAILURE reports the call without leaving the function, which still has to return a list.
    ADD_FAILURE() << "the seed of a store that exists was read";
    return {Thing(1000, 0U).Copy()};
  });
  const std::vector<Object> read = reopened.Report({});
  ASSERT_EQ(read.size(), written.size());
  // Compared by position, so the reopened store must also keep the order of writing.
  for (std::size_t i = 0; i < read.size(); ++i) EXPECT_TRUE(SameUnits(*read[i], *written[i]));
}

TEST(ObjectStore, FailedWriteChangesNothing) {
  Testing::TestStore test;
  test.store.Put(*Thing(1, u"kept"));
  // Lets deletes pass but refuses inserts. In SQLite, FAIL neither ends the transaction nor undoes
  // earlier changes, so the store itself has to take back the erase.
  test.database.Execute(
      "CREATE TRIGGER full BEFORE INSERT ON objects BEGIN SELECT RAISE(FAIL, 'full'); END");
  const auto replace = [](ObjectStore::Transaction& transaction) {
    transaction.EraseMatching(Things());
    transaction.Put(*Thing(2, u"lost"));
  };
  EXPECT_ERROR(test.store.Change(replace), Common::kOperationFailed);
  EXPECT_THAT(Ids(test.store.Report({})), ElementsAre(1));
  // A fresh store shows what the database holds, the check before it what the running store holds
  // in memory. Both must have kept the object.
  EXPECT_THAT(Ids(ObjectStore(test.database).Report({})), ElementsAre(1));
}

TEST(ObjectStore, DamagedObjectFailsTheLoad) {
  Testing::TestStore test;
  test.store.Put(*Thing(1, u"x"));
  test.database.Execute("UPDATE objects SET unit = substr(unit, 1, 9)");
  // One unreadable object makes the constructor throw, instead of giving a store that lacks it.
  EXPECT_ERROR(ObjectStore{test.database}, Common::kOperationFailed);
}

}  // namespace
}  // namespace Host
