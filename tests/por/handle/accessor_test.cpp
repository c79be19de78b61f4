/*
 * Reads and changes a sample tree through value getters, handles, accessors, a holder and a
 * level-by-level walk. Failures matter as much as results: many tests catch the error and look at
 * its code, its text and the cause inside it. The texts must lead a reader to the right unit, so
 * they are checked for the whole path or the first missing name, and for not giving away a
 * password. Tests that change a tree make their own, so none depends on another.
 */
#include <gtest/gtest.h>

#include "por/handle/data_accessor.h"
#include "por/handle/unit_holder.h"
#include "por/ops/basic_operations.h"
#include "por/ops/walk_levels.h"
#include "tests/support/errors.h"
#include "tests/support/por/sample_tree.h"

namespace Por {
namespace {

using Testing::MakeSampleTree;
using Testing::ThrownBy;
using Util::GetValue;

TEST(ValueGetter, ConvertsNothing) {
  const auto port = GetFactory().CreateDWord(7);
  // The stored type must match exactly: 7 would fit a signed or a wider integer, but neither is
  // accepted, and writing a Word is refused too.
  EXPECT_ERROR(GetValue<SDWord>(*port), kTypeMismatch);
  EXPECT_ERROR(GetValue<std::uint64_t>(*port), kTypeMismatch);
  EXPECT_ERROR(Util::SetValue(*port, Word{1}), kTypeMismatch);
  // A mismatch yields the fallback instead of an error, while a matching type yields the stored 7
  // and not the fallback 1.
  EXPECT_EQ(Util::GetValueOr<Common::String>(*port, u"none"), u"none");
  EXPECT_EQ(Util::GetValueOr<DWord>(*port, 1), 7u);
  EXPECT_EQ(GetValue<std::int64_t>(*GetFactory().CreateSQWord(-1)), -1);
}

TEST(ValueGetter, FailureOfAHandleNamesThePathAndKeepsTheCause) {
  const Unit tree = MakeSampleTree();
  // A getter that is given a handle wraps the failure: the outer error carries the path, and the
  // cause tells a wrong type from a missing unit.
  const Common::Error mismatch = ThrownBy([&] { GetValue<DWord>(tree.Get(".Owner.Name")); });
  EXPECT_TRUE(Testing::HasCode(mismatch, kConversionFailed));
  EXPECT_EQ(mismatch.GetText(), u"Failed to convert unit at '.Owner.Name'");
  EXPECT_EQ(mismatch.GetCause().GetCode(), kTypeMismatch);
  EXPECT_EQ(ThrownBy([&] { GetValue<bool>(tree.Get("Gone")); }).GetCause().GetCode(),
            kInvalidAccess);
}

// A handle rooted where a unit was found names the path of a handle that looks it up from the top.
TEST(ValueGetter, AHandleOnAFoundUnitNamesTheWholePath) {
  const Unit tree = MakeSampleTree();
  const ConstUnit owner = tree.Get("Owner");
  // The third argument is the unit already found, and the first two only supply the path that
  // leads to it.
  const ConstUnit found(owner, ".Name", *owner.Find(".Name"));
  // The parent here has no path of its own, so the path starts with the name Owner.
  const ConstUnit foundBelow(ConstUnit(owner.GetUnitPtr()), "Owner", *owner.Find());
  const ConstUnit list(tree, ".List", *tree.Find(".List"));
  const struct {
    ConstUnit handle;
    const char16_t* named;
  } kCases[] = {
      {found, u".Owner.Name"},
      {ConstUnit(found, "^Gone", *found.Find()), u".Owner.Name^Gone"},
      {ConstUnit(foundBelow, ".Name", *owner.Find(".Name")), u".Owner.Name"},
      {list.Get(".2.x").Get("y"), u".List.2.x.y"},
  };
  for (const auto& [handle, named] : kCases) {
    EXPECT_EQ(handle.GetPath(), named);
    EXPECT_EQ(ThrownBy([&] { GetValue<bool>(handle); }).GetText(),
              u"Failed to convert unit at '" + Common::String(named) + u"'");
  }
  EXPECT_EQ(GetValue<Common::String>(found), u"ann");
  EXPECT_EQ(GetValue<DWord>(list.Get(".2.x")), 12u);
  EXPECT_EQ(GetValue<DWord>(list.GetElement(1).GetUnit()), 11u);
  // The unit is a string, so both array calls fail, and their texts must show the full path too,
  // not just the last step.
  for (const Common::String& failure :
       {ThrownBy([&] { found.GetArraySize(); }).GetText(),
        ThrownBy([&] { found.GetElement(0).GetUnit(); }).GetText()}) {
    EXPECT_NE(failure.find(u".Owner.Name"), failure.npos) << Common::ConvertToUtf8(failure);
  }
}

TEST(DataAccessor, ReportsTheFirstMissingNameWithoutSecrets) {
  const Unit tree = MakeSampleTree();
  tree.Get("Password").SetString("sesame");
  // One accessor is made from a shared pointer and the other from a plain one; only the first adds
  // the text of the unit to its errors.
  const ConstDataAccessor owning(tree.GetUnitPtr()), plain(tree.Find());
  EXPECT_EQ(plain["Owner"]["Name"].Get<Common::String>(), u"ann");
  EXPECT_EQ(plain["Gone"].GetOr<DWord>(3), 3u);
  // Accessors to missing names are equal whatever the names, and those to the same unit are equal
  // whichever root they came from.
  EXPECT_TRUE(plain["a"] == plain["b"] && plain["Port"] == owning["Port"]);
  EXPECT_FALSE(plain["a"] == plain["Port"] || plain["Port"] == plain["List"]);

  for (const ConstDataAccessor* root : {&owning, &plain}) {
    // Gone is missing before Below is reached, so the error has to name Gone.
    const Common::Error error = ThrownBy([&] { (*root)["Owner"]["Gone"]["Below"].GetUnit(); });
    EXPECT_TRUE(Testing::HasCode(error, kConstDataAccessorEmpty));
    const Common::String text = error.GetText();
    EXPECT_NE(text.find(u"'Gone'"), text.npos);
    EXPECT_EQ(text.find(u"Unit: ") != text.npos, root == &owning);
    EXPECT_EQ(text.find(u"sesame"), text.npos);
  }
}

TEST(DataAccessor, ChangesAMapEntryInPlace) {
  // An array of composites with first and second serves as a map: the accessor looks for the entry
  // whose first is the key and gives its second.
  Unit entry, map(kArrayTag);
  entry.Get("first").SetString("key");
  entry.Get("second").SetDWord(1);
  map.GetArray().PushBack(entry.Copy());
  const DataAccessor accessor(&map.GetUnit());
  Util::SetValue(accessor["key"].GetUnit(), DWord{2});
  EXPECT_EQ(GetValue<DWord>(map.Get(".0.second")), 2u);
  EXPECT_ERROR(accessor["other"]["below"].GetUnit(), kDataAccessorEmpty);
}

TEST(UnitHolder, KeepsACopyOfItsOwn) {
  UnitHolder holder;
  EXPECT_ERROR(holder.Validate(), kUnitHolderEmpty);
  const Unit tree = MakeSampleTree();
  holder.Set(tree.GetUnit());
  // Port goes from the tree only after Set, so finding it in the holder proves that the holder
  // does not share the tree.
  tree.Get("Port").Erase();
  EXPECT_TRUE(ConstUnit(holder.Get()).Has("Port"));
}

TEST(BasicOperations, RefusesAMissingFactory) {
  EXPECT_ERROR(Util::BasicOperations(nullptr).GetUnitFactory(), kInvalidAccess);
}

TEST(WalkUnitLevels, GoesLevelByLevelAndStopsAnywhere) {
  const Unit tree = MakeSampleTree();
  // The expected order is the root, its three properties, their children and at last x; the trait
  // of Owner is not visited.
  std::vector<const View::Unit*> order{tree.Find()};
  for (const char* path : {".List", ".Owner", ".Port", ".List.0", ".List.1", ".List.2",
                           ".Owner.Name", ".Owner.T", ".List.2.x"}) {
    order.push_back(tree.Get(path).Find());
  }
  // Returning true stops the walk. There are 10 units, so limits 1 to 10 stop at each of them in
  // turn, and 11 is never reached and lets the walk run to its end.
  for (std::size_t limit = 1; limit <= order.size() + 1; ++limit) {
    std::vector<const View::Unit*> seen;
    auto record = [&](const View::Unit& unit) {
      seen.push_back(&unit);
      return seen.size() == limit;
    };
    FunctionProcessor<const View::Unit, decltype(record)> processor(record);
    Util::WalkUnitLevels(tree.GetUnit(), processor);
    EXPECT_EQ(seen, std::vector(order.begin(), order.begin() + std::min(limit, order.size())));
  }
}

}  // namespace
}  // namespace Por
