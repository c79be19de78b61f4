/*
 * Exercises the two kinds of handle, Unit for changes and ConstUnit for reading. A handle holds a
 * root, which it may share with other handles, and a path that is looked up again on each use, so
 * it notices when units appear or go. Storing makes what is missing on the way, while assignment
 * stores, shares, copies or erases depending on both sides. The remaining tests cover the errors
 * for failed accesses, the text getters and the rules for traits.
 */
#include <gtest/gtest.h>

#include "por/errors.h"
#include "por/handle/unit_errors.h"
#include "por/handle/value_getter.h"
#include "por/ops/traits.h"
#include "tests/support/errors.h"
#include "tests/support/por/foreign_unit.h"
#include "tests/support/por/sample_tree.h"

namespace Por {
namespace {

using Testing::MakeSampleTree;
using Util::GetValue;

// The handles' errors share one code and differ in the function that they record.
template <typename Action>
std::string RaisedBy(Action action) {
  const Common::Error error = Testing::ThrownBy(action);
  // An error with another code yields a text that matches no function name, so the comparison in
  // the test fails.
  return error.GetCode() == kInvalidAccess ? error.GetLineTag().function : "something else";
}

TEST(UnitHandle, StoringMakesTheRootAndTheCompositesOnTheWay) {
  const Unit root;
  // The reader is taken while there is no tree, and it must still see the one that root makes
  // later.
  const ConstUnit reader = root;
  EXPECT_FALSE(root.Exists());
  EXPECT_EQ(root.Copy(), nullptr);
  EXPECT_EQ(root.GetUnitPtr(), nullptr);

  // This makes the root and the composites A, b.c and D before it stores 5 in E. The dotted name
  // is a single step here, which the path below writes as b&d;c.
  root.Get("A").Get("b.c").GetByPath(u"D.E").SetDWord(5);
  root.Get(".A.F").SetString("é");
  EXPECT_EQ(GetValue<DWord>(reader.Get(".A.b&d;c.D.E")), 5u);
  EXPECT_EQ(GetValue<Common::String>(reader.Get("A").GetProperty("F")), u"é");
  EXPECT_TRUE(reader.Get("A").Has("b.c"));
  // Without a leading separator, A.F is the name of one property at the top, not a path to F.
  EXPECT_FALSE(reader.Has("A.F"));
}

// A name is one step, escaped where it holds a separator; a text that begins with one is a path.
TEST(UnitHandle, ReadOnlyHandlesJoinNamesAndPathsToTheirOwn) {
  const Unit root;
  root.Get(".A.b.c").SetDWord(1);
  const ConstUnit top = root;
  const ConstUnit below = top.Get("A");
  const struct {
    const char* text;
    const char16_t *fromTop, *fromBelow;
  } kCases[] = {
      {"b", u".b", u".A.b"},  {".b.c", u".b.c", u".A.b.c"},
      {"^T", u"^T", u".A^T"}, {"b.c", u".b&d;c", u".A.b&d;c"},
      {"é", u".é", u".A.é"},  {".é.x", u".é.x", u".A.é.x"},
      {"", u".", u".A."},
  };
  for (const auto& [text, fromTop, fromBelow] : kCases) {
    EXPECT_EQ(top.Get(text).GetPath(), fromTop) << text;
    EXPECT_EQ(below.Get(text).GetPath(), fromBelow) << text;
  }
  EXPECT_EQ(GetValue<DWord>(below.Get(".b.c")), 1u);
}

// Find takes the plain names of a name or path as they stand, and anything else as Get would.
TEST(UnitHandle, FindFindsWhatTheHandleOfThePathFinds) {
  const std::string longName(130, 'n');
  const Unit tree(*Testing::Composite({
      {"Plain", 1u},
      {"With.Dot", 2u},
      {"Caf\xC3\xA9", 3u},
      {"A&B", 4u},
      {"0", 5u},
      {longName, 6u},
      {"A^T", 10u},
      {"Inner",
       Testing::Composite({{"Deep", 7u},
                           {"T", 11u},
                           {"List", Testing::Array({8u, Testing::Composite({{"X", 9u}})})}})
           .With("T", 12u)},
  }));
  // The unit found, or the code of the failure.
  using Outcome = std::pair<const View::Unit*, Common::ErrorCode>;
  // An error is turned into a value, so that two ways of looking up must agree on the failure as
  // well as on the unit found.
  const auto outcome = [](const auto& find) {
    try {
      return Outcome(find(), {});
    } catch (const Common::Error& error) {
      return Outcome(nullptr, error.GetCode());
    }
  };
  const ConstUnit top = tree;
  // The third handle has the path of a lone separator and the last stands on an array, so joined
  // paths and indexes are covered as well.
  for (const ConstUnit& handle : {top, top.Get("Inner"), top.Get(""), top.Get(".Inner.List")}) {
    for (const std::string_view nameOrPath : std::initializer_list<std::string_view>{
             "Plain",
             ".Plain",
             ".Inner.Deep",
             ".Inner.List.1",
             ".Inner.List.1.X",
             ".Inner.List.2",
             ".Inner.List.X",
             "0",
             ".0",
             "1",
             "With.Dot",
             ".With&d;Dot",
             ".With.Dot",
             "Caf\xC3\xA9",
             ".Caf\xC3\xA9",
             "A&B",
             ".A&B",
             ".Inner..Deep",
             ".Inner.",
             "",
             ".",
             "..Plain",
             "Missing",
             ".Missing.Deep",
             ".Plain.Deep",
             longName,
             "A^T",
             ".A^T",
             ".A&r;T",
             ".Inner^T",
             "^T",
             "Deep",
             "T",
             ".T",
             "^Missing",
         }) {
      EXPECT_EQ(outcome([&] { return handle.Find(nameOrPath); }),
                outcome([&] { return handle.Get(nameOrPath).Find(); }))
          << "below '" << Common::ConvertToUtf8(handle.GetPath()) << "': " << nameOrPath;
    }
  }
  // A caret separates a trait, so "A^T" is a name only where a name is given.
  EXPECT_EQ(GetValue<DWord>(*top.Find("A^T")), 10u);
  EXPECT_EQ(top.Find(".A^T"), nullptr);
  EXPECT_EQ(GetValue<DWord>(*top.Find(".Inner^T")), 12u);
  EXPECT_EQ(GetValue<DWord>(*top.Find(".Inner.T")), 11u);
  EXPECT_ERROR(top.Find(".Inner.List.2"), kIndexOutOfRange);
  EXPECT_ERROR(top.Find(".Plain^T"), kTraitNotFound);
}

TEST(UnitHandle, ReadsAndChangesForeignUnits) {
  const Unit tree(Testing::MakeForeignCopy(MakeSampleTree().GetUnit()));
  // Owner has no Address yet, so it is made on the way, among units that came from the foreign
  // copy.
  tree.Get(".Owner.Address.Port").Set(tree.Get(".List.2.x").GetUnit());
  tree.Get("Port").Erase();
  EXPECT_EQ(GetValue<DWord>(tree.Get(".Owner.Address.Port")), 12u);
  EXPECT_EQ(GetValue<DWord>(tree.Get(".Owner^T")), 2u);
  EXPECT_FALSE(tree.Has("Port"));
}

TEST(UnitHandle, FollowsTheTreeAsItChanges) {
  Unit tree = MakeSampleTree();
  const ConstUnit name = tree.Get(".Owner.Name");
  // This pointer shares ownership of the unit, so 443 can still be read after the whole tree is
  // erased.
  const auto pinned = tree.Get("Port").GetUnitPtr();
  // Erasing what is not there does nothing.
  tree.Get("Gone").Erase();
  tree.Get("Owner").Erase();
  EXPECT_FALSE(name.Exists());
  // The store makes Owner again, and the old handle finds the new Name because it kept only the
  // path.
  tree.Get(".Owner.Name").SetNil();
  EXPECT_TRUE(name.Exists());
  tree.Erase();
  EXPECT_FALSE(name.Exists());
  EXPECT_EQ(GetValue<DWord>(*pinned), 443u);
}

TEST(UnitHandle, AssignmentStoresSharesOrErases) {
  const Unit source = MakeSampleTree();
  Unit target(kCompositeTag);
  const Unit formerTarget = target;

  // Assigning to the result of Get stores a copy in the tree, so erasing Name in the source
  // afterwards does not touch it.
  target.Get("Copy") = source.Get("Owner");
  source.Get(".Owner.Name").Erase();
  EXPECT_TRUE(target.Has(".Copy.Name"));
  EXPECT_TRUE(target.Get("Copy").GetTrait("T").Exists());

  // Assigning an empty handle erases the unit at that place.
  target.Get(".Copy.Name") = Unit();
  EXPECT_FALSE(target.Has(".Copy.Name"));

  // Assigning to a named handle moves the handle instead: target now shares Port with source, so
  // its 80 shows there, and the former tree lives on in formerTarget.
  target = source.Get("Port");
  target.SetDWord(80);
  EXPECT_EQ(GetValue<DWord>(source.Get("Port")), 80u);
  EXPECT_TRUE(formerTarget.Has("Copy"));
}

TEST(UnitHandle, DetachesWhenMadeFromAViewOrAReadOnlyHandle) {
  const Unit tree = MakeSampleTree();
  Unit assigned = tree.Get("Port");
  // The handle stands on Port, but assigning to it stores nothing there: it gets a copy of Owner,
  // and Port keeps its 443.
  assigned = tree.Get("Owner").GetUnit();
  Unit constructed{ConstUnit(tree.Get("Owner"))};
  // Both handles must own their copies, or erasing Name here would reach the tree.
  for (const Unit* copy : {&assigned, &constructed}) {
    EXPECT_TRUE(copy->Has("Name"));
    copy->Get("Name").Erase();
  }
  assigned = std::shared_ptr<const View::Unit>();
  EXPECT_FALSE(assigned);
  EXPECT_TRUE(tree.Has(".Owner.Name"));
  EXPECT_EQ(GetValue<DWord>(tree.Get("Port")), 443u);
}

TEST(UnitHandle, ResetMovesAllHandlesOrOne) {
  const ConstUnit first;
  ConstUnit second = first;
  // Setting a unit replaces the root that both handles share, so first, whose path is empty, now
  // sees the composite. The path .Port applies to second alone.
  second.Reset(MakeSampleTree().GetUnitPtr(), u".Port");
  EXPECT_TRUE(first.IsComposite());
  // Resetting from another handle moves only second to that handle's root, and first keeps the
  // tree.
  second.Reset(ConstUnit(), u"");
  EXPECT_TRUE(first.Exists());
  EXPECT_FALSE(second.Exists());
}

TEST(UnitHandle, ElementsShareTheTree) {
  // The tree itself is a temporary, and the handle on List keeps it alive.
  const Unit list = MakeSampleTree().Get("List");
  list.GetElement(2).ToUnit().Get("x").SetDWord(1);
  list.GetArray().PushBack(list.GetFactory().CreateDWord(13));
  const ConstUnit reader = list;
  EXPECT_EQ(reader.GetArraySize(), 4u);
  EXPECT_EQ(GetValue<DWord>(reader.GetElement(2).ToConstUnit().Get("x")), 1u);
  // With four elements, index 4 is one past the end: the handle for it merely does not exist,
  // while asking for its unit is an error.
  EXPECT_FALSE(reader.GetElement(4).ToConstUnit().Exists());
  EXPECT_FALSE(list.GetElement(4).ToUnit().Exists());
  EXPECT_ERROR(reader.GetElement(4).GetUnit(), kIndexOutOfRange);
}

template <typename Handle>
void ExpectNamedErrors(const Handle& tree) {
  // Three ways to fail: a handle without a root, one whose property is missing, and one on a
  // number, which has neither elements nor properties.
  const Handle empty, gone = tree.Get("Gone"), port = tree.Get("Port");
  EXPECT_EQ(RaisedBy([&] { gone.GetUnit(); }), "UnitMissingPropertyAccess");
  EXPECT_EQ(RaisedBy([&] { port.GetArray(); }), "UnitArrayExpected");
  EXPECT_EQ(RaisedBy([&] { port.GetElement(0).Exists(); }), "UnitArrayExpected");
  // On the same unit, asking for the element itself is reported by another function than asking
  // whether it exists.
  EXPECT_EQ(RaisedBy([&] { port.GetElement(0).GetUnit(); }), "ArrayUnitIndexAccess");
  EXPECT_EQ(RaisedBy([&] { gone.GetElement(0).GetUnit(); }), "MissingUnitAccess");
  EXPECT_EQ(RaisedBy([&] { empty.GetElement(0).GetUnit(); }), "EmptyUnitHolder");
  EXPECT_EQ(RaisedBy([&] { gone.GetTrait("T").Exists(); }), "UnitMissingTraitAccess");
  EXPECT_EQ(RaisedBy([&] { gone.GetTrait("T").GetOwner(); }), "UnitMissingTraitAccess");
  EXPECT_EQ(RaisedBy([&] { empty.GetTrait("T").GetOwner(); }), "EmptyUnitTraitAccess");
  // Without a root the answer is just no, whereas a missing property with a root makes the same
  // question an error.
  EXPECT_FALSE(empty.GetTrait("T").Exists());
}

TEST(UnitHandle, ErrorsNameTheFailedAccess) {
  ExpectNamedErrors<ConstUnit>(MakeSampleTree());
  ExpectNamedErrors<Unit>(MakeSampleTree());
  EXPECT_EQ(RaisedBy([] { Unit().Apply(nullptr); }), "MatchTraitPatternNullPointer");
  // This index is one more than a signed 32-bit integer holds, and it must not be printed as a
  // negative number.
  const Common::String text = ArrayUnitIndexAccess(u".A", 2147483648).GetText();
  EXPECT_NE(text.find(u" 2147483648"), text.npos);
}

TEST(UnitHandle, TextIsTheValueTheFallbackOrAFailureThatNamesTheProperty) {
  const Unit root;
  root.Get(".A.Text").SetString("é");
  root.Get(".A.Number").SetDWord(5);
  const ConstUnit reader = root;
  EXPECT_EQ(Util::GetTextOr(reader.Get(".A.Text"), "x"), "é");
  // The fallback is for missing units only; a number where text is expected fails even though a
  // fallback is in play.
  EXPECT_EQ(Util::GetTextOr(reader.Get(".A.Missing"), "x"), "x");
  EXPECT_EQ(Util::GetTextOr(reader.Get(".A.Missing")), "");
  const Common::Error error =
      Testing::ThrownBy([&] { return Util::GetTextOr(reader.Get(".A.Number")); });
  EXPECT_TRUE(Testing::HasCode(error, kConversionFailed));
  EXPECT_NE(error.GetText().find(u".A.Number"), Common::String::npos);
  EXPECT_TRUE(Testing::HasCode(error.GetCause(), kTypeMismatch));

  // GetText has no fallback, and without a handle there is no path to name.
  EXPECT_EQ(Util::GetText(reader.Get(".A.Text")), "é");
  EXPECT_EQ(Util::GetText(reader.Get(".A.Text").GetUnit()), "é");
  // Here a missing unit fails too, and the cause tells it from a wrong type.
  for (const auto& [path, cause] :
       {std::pair{".A.Number", kTypeMismatch}, {".A.Missing", kInvalidAccess}}) {
    const Common::Error failure =
        Testing::ThrownBy([&] { return Util::GetText(reader.Get(path)); });
    EXPECT_TRUE(Testing::HasCode(failure, kConversionFailed)) << path;
    EXPECT_NE(failure.GetText().find(Common::ToUtf16String(path)), Common::String::npos) << path;
    EXPECT_TRUE(Testing::HasCode(failure.GetCause(), cause)) << path;
  }
  const Common::Error bare =
      Testing::ThrownBy([&] { return Util::GetText(reader.Get(".A.Number").GetUnit()); });
  // The mismatch arrives as it is, not wrapped in a conversion error.
  EXPECT_EQ(bare.GetCode(), kTypeMismatch);
}

TEST(UnitHandle, TraitsAccumulateWithoutDuplicates) {
  Unit unit(kNilTag);
  // The second a is not added again, so two traits are left.
  for (const char* text : {"a", "b", "a"}) unit.GetTrait("Tag").Set(text);
  // Setting an empty handle adds nothing, as the count of 2 on removal confirms.
  unit.GetTrait("Tag").Set(Unit());
  EXPECT_EQ(Util::RemoveTrait(unit.GetUnit(), "Tag"), 2u);

  EXPECT_TRUE(MarkAsPrimaryKey(Unit(kNilTag)).Has("^PrimaryKey"));
  unit.GetTrait("PrimaryKey").Set("kept");
  // Marking leaves an existing PrimaryKey trait and its value alone.
  EXPECT_EQ(GetValue<Common::String>(MarkAsPrimaryKey(unit).Get("^PrimaryKey")), u"kept");
}

}  // namespace
}  // namespace Por
