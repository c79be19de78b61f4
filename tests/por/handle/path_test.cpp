/*
 * Checks how texts become steps through a tree: how names are escaped and joined, how paths are
 * split, and how they lead to properties, array elements and traits. The same lookups are made
 * from UTF-8, from UTF-16, through handles and through a finder that keeps parents between calls,
 * and all must reach the same unit, so results are often compared as pointers. Later tests store
 * and erase by path, and compare the tree with a fresh sample to show that a refused change leaves
 * nothing behind. A leading separator makes a text a path; without one it may be taken as a single
 * name.
 */
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "por/errors.h"
#include "por/handle/path_utils.h"
#include "por/handle/value_getter.h"
#include "por/ops/properties.h"
#include "tests/support/errors.h"
#include "tests/support/por/sample_tree.h"

namespace Por::Util {
namespace {

using Common::ConvertToUtf8;
using Testing::MakeSampleTree;

TEST(UnitPath, NamesWithSeparatorsAreEscaped) {
  // A dot becomes &d; and a caret &r;, but an ampersand stays as it is.
  EXPECT_EQ(JoinPropertyPath(u".A", "b.c^d&"), u".A.b&d;c&r;d&");
  EXPECT_EQ(MakeNameFromPathComponent(u"b&d;c&r;d&"), Title("b.c^d&"));
  // Since the ampersand is not escaped, a name that already looks like an escape reads back as the
  // separator.
  EXPECT_EQ(MakeNameFromPathComponent(EscapePathComponent(u"a&d;")), Title("a."));

  Common::String text = u"aaabaa";
  // The replacement contains the text sought, so the search has to go on behind it: aa, a, b, aa
  // becomes xaa, a, b, xaa.
  ReplaceAll(text, u"aa", u"xaa");
  EXPECT_EQ(text, u"xaaabxaa");
}

TEST(UnitPath, SplitsOffTheLastComponent) {
  // One trailing separator is ignored, and two in a row belong to the name, so .A.b..c ends in
  // b..c and not in c.
  const struct {
    Common::String path, parent;
    Title name;
  } cases[] = {{u"", u"", ""},
               {u".", u".", ""},
               {u"A", u"", "A"},
               {u".A.B", u".A", "B"},
               {u".A.B.", u".A", "B"},
               {u".A^T", u".A", "T"},
               {u".A.b..c", u".A", "b..c"},
               {u".A.b&d;", u".A", "b."}};
  // Taken by value because the split cuts its argument down to the parent in place.
  for (auto [path, parent, name] : cases) {
    SCOPED_TRACE(ConvertToUtf8(path));
    EXPECT_EQ(SplitLastPathComponent(path), name);
    EXPECT_EQ(path, parent);
  }
}

TEST(UnitPath, FindsPropertiesElementsAndTraits) {
  const Unit tree = MakeSampleTree();
  AddProperty(tree.GetUnit(), "a..b", GetFactory().CreateDWord(7), GetFactory());
  const View::Unit* root = tree.Find();
  // Indexes may be hexadecimal, and .Owner.T and .Owner^T are two different units, a property with
  // 1 and a trait with 2.
  const std::pair<Common::StringView, DWord> found[] = {
      {u".Port", 443},    {u"Port", 443},   {u".Port.", 443}, {u".List.1", 11}, {u".List.0x1", 11},
      {u".List.2.x", 12}, {u".Owner.T", 1}, {u".Owner^T", 2}, {u".a..b", 7}};
  for (const auto& [path, value] : found) {
    const View::Unit* unit = FindUnit(path, root);
    ASSERT_NE(unit, nullptr) << ConvertToUtf8(path);
    EXPECT_EQ(GetValue<DWord>(*unit), value) << ConvertToUtf8(path);
  }
  // These simply find nothing: a missing name, a trait of a missing owner, a step below a plain
  // value, or an index that is no number or is negative.
  for (const auto* path : {u".Gone", u".Gone^T", u".List.x", u".Port.0", u".Port.x", u".List.-1"}) {
    EXPECT_FALSE(PathExists(path, root)) << ConvertToUtf8(path);
  }
  EXPECT_EQ(FindUnit(u"", root), root);
  // An index past the end and a missing trait of an existing unit are errors, unlike a missing
  // property.
  EXPECT_ERROR(PathExists(u".List.3", root), kIndexOutOfRange);
  // This index is 2 to the power of 32, which would wrap to 0 in 32 bits and find the first
  // element.
  EXPECT_ERROR(PathExists(u".List.4294967296", root), kIndexOutOfRange);
  EXPECT_ERROR(PathExists(u".Port^T", root), kTraitNotFound);
}

TEST(UnitPath, Utf8PathsFindWhatUtf16PathsFind) {
  const Unit tree = MakeSampleTree();
  for (const char* name : {"a..b", "b.c", "Gr\u00F6\u00DFe", "x&y", "long-name-of-many-letters"}) {
    AddProperty(tree.GetUnit(), name, GetFactory().CreateDWord(7), GetFactory());
  }
  const std::string longName(200, 'n');
  AddProperty(tree.GetUnit(), longName, GetFactory().CreateDWord(8), GetFactory());
  const View::Unit* root = tree.Find();
  const std::string paths[] = {"",
                               ".Port",
                               "Port",
                               ".Port.",
                               ".List.1",
                               ".List.0x1",
                               ".List.2.x",
                               ".Owner.T",
                               ".Owner^T",
                               ".a..b",
                               ".b&d;c",
                               ".Gr\u00F6\u00DFe",
                               ".x&y",
                               ".Gone",
                               ".Gone^T",
                               ".List.x",
                               ".Port.0",
                               ".List.-1",
                               ".Owner.Nam",
                               ".Owner.Name",
                               "." + longName,
                               ".Gr\xF6",
                               ".long-name-of-many-letters"};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    // Pointers are compared, so both must reach the very same unit, or both must find none.
    EXPECT_EQ(FindUnit(path, root), FindUnit(Common::ToUtf16String(path), root));
  }
  // Two lookups that both fail would also agree, so these names are checked to be found at all.
  EXPECT_NE(FindUnit(".Gr\u00F6\u00DFe", root), nullptr);
  EXPECT_NE(FindUnit("." + longName, root), nullptr);
  EXPECT_ERROR(FindUnit(".List.3", root), kIndexOutOfRange);
  EXPECT_ERROR(FindUnit(".Port^T", root), kTraitNotFound);
}

// A name that begins with a separator comes after the separator before it at the start of a path,
// as in "..b", and is escaped further on, where two in a row belong to the name before. A name of
// kPlainNameSize bytes is the longest that is looked up as it stands; from one byte more, it fills
// the buffer that a plain name is copied into, with no room for the NUL.
TEST(UnitPath, FindsNamesThatStartWithASeparatorOrAreTooLongToBePlain) {
  const Unit tree = MakeSampleTree();
  const std::string longest(kPlainNameSize, 'p');
  const std::string over(kPlainNameSize + 1, 'q');
  const std::string beyond(kPlainNameSize + 2, 'r');
  // Each name is stored twice, with its value at the top and with 10 more below Owner, so the
  // number found also tells the level.
  const std::pair<std::string, DWord> names[] = {{"b", 1},     {".b", 2}, {"^b", 3},
                                                 {longest, 4}, {over, 5}, {beyond, 6}};
  for (const auto& [name, value] : names) {
    AddProperty(tree.GetUnit(), name, GetFactory().CreateDWord(value), GetFactory());
    AddProperty(tree.Get("Owner").GetUnit(), name, GetFactory().CreateDWord(value + 10),
                GetFactory());
  }
  // At the start, ..b is the separator and the name .b, hence 2. Below Owner the same name has to
  // be written .Owner.&d;b, hence 12, while .Owner.^b needs no escape because the two separators
  // differ.
  const std::pair<std::string, DWord> found[] = {
      {"b", 1},
      {".b", 1},
      {"..b", 2},
      {"..b.", 2},
      {".^b", 3},
      {".Owner.&d;b", 12},
      {".Owner.b", 11},
      {".Owner.^b", 13},
      {longest, 4},
      {"." + longest, 4},
      {".Owner." + longest, 14},
      {over, 5},
      {"." + over, 5},
      {"." + over + ".", 5},
      {".Owner." + over, 15},
      {beyond, 6},
      {".Owner." + beyond, 16},
  };
  const View::Unit* root = tree.Find();
  for (const auto& [path, value] : found) {
    SCOPED_TRACE(path);
    // Four ways to look up: by UTF-8 path, by UTF-16 path, and through a handle directly or by way
    // of a second handle.
    for (const View::Unit* unit :
         {FindUnit(path, root), FindUnit(Common::ToUtf16String(path), root), tree.Find(path),
          tree.Get(path).Find()}) {
      ASSERT_NE(unit, nullptr);
      EXPECT_EQ(GetValue<DWord>(*unit), value);
    }
  }
  // As names, these hold no path.
  for (const auto& [name, value] : names) {
    // A leading separator would turn these names into paths, so they cannot be looked up as names.
    if (name.starts_with('.') || name.starts_with('^')) continue;
    EXPECT_EQ(GetValue<DWord>(*FindByNameOrPath(name, tree.Get("Owner").Find())), value + 10);
  }
}

// Below a handle, a name or path is found where the joined path leads, also where the two read
// otherwise apart: after a trailing separator, or before a name that begins with a doubled one.
TEST(UnitPath, AHandleFindsWhatItsJoinedPathFinds) {
  const Unit tree = MakeSampleTree();
  // A leading dot marks a name that is stored below Owner, and the others are whole names at the
  // top. So ..b after .Owner can mean two units: the 2 below Owner or the 12 at the top.
  const std::pair<std::string, DWord> names[] = {
      {".Owner.b", 1}, {".Owner..b", 2}, {"Owner..b", 12}, {"Owner^^b", 14}};
  for (const auto& [name, value] : names) {
    const bool below = name.starts_with('.');
    AddProperty(below ? tree.Get("Owner").GetUnit() : tree.GetUnit(),
                below ? name.substr(std::string_view(".Owner.").size()) : name,
                GetFactory().CreateDWord(value), GetFactory());
  }
  // Joining .Owner and ..b gives .Owner..b, where the doubled dot belongs to the name, so the top
  // unit with 12 is found and not the 2. The handle .Owner. followed by b joins to the same text.
  const struct {
    const char* handle;
    const char* nameOrPath;
    DWord value;
  } kCases[] = {
      {".Owner", "b", 1},   {".Owner", ".b", 1},   {".Owner", "..b", 12}, {".Owner", "^^b", 14},
      {".Owner.", "b", 12}, {".Owner.", ".b", 12}, {".Owner^", "^b", 14},
  };
  for (const auto& [handle, nameOrPath, value] : kCases) {
    SCOPED_TRACE(std::string(handle) + " " + nameOrPath);
    // The handle's own path need not lead to a unit; only the joined path counts.
    const ConstUnit below = ConstUnit(tree).Get(handle);
    for (const View::Unit* unit : {below.Find(nameOrPath), below.Get(nameOrPath).Find()}) {
      ASSERT_NE(unit, nullptr);
      EXPECT_EQ(GetValue<DWord>(*unit), value);
    }
  }
}

// A fixed path keeps its text: only a constant array makes one, never a pointer to a text that may
// go away.
static_assert(std::is_constructible_v<FixedPath, const char (&)[3]>);
static_assert(!std::is_constructible_v<FixedPath, const char*>);
static_assert(!std::is_constructible_v<FixedPath, std::string_view>);

// In this order, so that paths share parents, follow a missing one or leave one that was kept.
TEST(UnitPath, AFinderFindsWhatEachPathFindsAlone) {
  const Unit tree = MakeSampleTree();
  AddProperty(tree.GetUnit(), "a..b", GetFactory().CreateDWord(7), GetFactory());
  AddProperty(tree.GetUnit(), "Owner^T", GetFactory().CreateDWord(9), GetFactory());
  AddProperty(tree.GetUnit(), ".b", GetFactory().CreateDWord(3), GetFactory());
  AddProperty(tree.Get("Owner").GetUnit(), ".b", GetFactory().CreateDWord(4), GetFactory());
  AddProperty(tree.Get("Owner").GetUnit(), "^b", GetFactory().CreateDWord(5), GetFactory());
  const View::Unit& root = *tree.Find();
  // .Gone.A and .Gone.B share a parent that does not exist, and .Owner.Name returns after other
  // parents have taken its place.
  static constexpr FixedPath kPaths[] = {
      ".Owner.Name",
      ".Owner.T",
      ".Owner^T",
      "Owner^T",
      ".Owner&r;T",
      ".List.2.x",
      ".List.2.y",
      ".List.1",
      ".Gone.A",
      ".Gone.B",
      ".Gone",
      ".Owner.Name",
      "Port",
      ".Port",
      ".a..b",
      ".List.0x1",
      ".Owner.",
      "",
      ".",
      ".Port.x.y",
      ".Gr\u00F6\u00DFe",
      ".Owner.Gr\u00F6",
      ".List.2.x",
      ".Owner.Name.",
      "..b",
      ".Owner.&d;b",
      ".Owner.^b",
  };
  PathFinder finder(root);
  for (const FixedPath& path : kPaths) {
    // The finder carries its state from path to path, while the lookup on the right starts anew
    // each time and so gives the expected unit.
    EXPECT_EQ(finder.Find(path), FindByNameOrPath(path.Text(), &root)) << path.Text();
  }
  // Without a leading separator the whole text is a name, so this is the top property with 9 and
  // not the trait with 2.
  EXPECT_EQ(GetValue<DWord>(*finder.Find("Owner^T")), 9u);
  EXPECT_EQ(GetValue<DWord>(*finder.Find(".Owner^T")), 2u);
  EXPECT_EQ(GetValue<DWord>(*finder.Find(".Owner.T")), 1u);
  EXPECT_EQ(GetValue<DWord>(*finder.Find("..b")), 3u);
  EXPECT_EQ(GetValue<DWord>(*finder.Find(".Owner.&d;b")), 4u);
  EXPECT_EQ(GetValue<DWord>(*finder.Find(".Owner.^b")), 5u);
  EXPECT_ERROR(finder.Find(".List.3.x"), kIndexOutOfRange);
  EXPECT_ERROR(finder.Find(".Port^T"), kTraitNotFound);
  // What failed was not kept.
  EXPECT_NE(finder.Find(".List.2.x"), nullptr);
}

TEST(UnitPath, RefusedStoreLeavesTheTreeUnchanged) {
  // The function is the one that the error records as its origin, and a null pointer leaves it
  // unchecked.
  const struct {
    Common::StringView path;
    Common::ErrorCode code;
    const char* function;
  } cases[] = {{u"Owner", kInvalidAccess, "WalkPath"},
               {u".", kInvalidAccess, "WalkPath"},
               {u".Owner^T", kInvalidAccess, "WalkPath"},
               {u".Owner.", kInvalidAccess, "AdvanceAndUnescape"},
               {u".New.Deeper.", kInvalidAccess, "AdvanceAndUnescape"},
               {u".Port.x", kInvalidAccess, "OnProperty"},
               {u".List.2.x", kInvalidAccess, "OnProperty"},
               {u".List.1", kTypeMismatch, nullptr},
               {u".List.3", kIndexOutOfRange, nullptr}};
  const Unit tree = MakeSampleTree();
  for (const auto& test : cases) {
    SCOPED_TRACE(ConvertToUtf8(test.path));
    const Common::Error error = Testing::ThrownBy([&] {
      return PutUnitInLocation(tree.GetUnitPtr(), GetFactory().CreateNil(), test.path,
                               GetFactory());
    });
    EXPECT_TRUE(Testing::HasCode(error, test.code));
    if (test.function != nullptr) {
      EXPECT_STREQ(error.GetLineTag().function, test.function);
    }
    EXPECT_TRUE(Testing::SameUnits(tree.GetUnit(), MakeSampleTree().GetUnit()));
  }
  // The null unit is refused before the composite New is made on the way.
  EXPECT_ERROR(tree.Get(".New.x").Set(nullptr), kNullItem);
  EXPECT_FALSE(tree.Has("New"));
  EXPECT_ERROR(Unit(kArrayTag).Get(".a.b").SetNil(), kTypeMismatch);

  const Common::String text = Testing::ThrownBy([&] { tree.Get(".Port.x").SetNil(); }).GetText();
  EXPECT_NE(text.find(u"Path .Port.x contains non composite unit 'x'"), text.npos);
}

TEST(UnitPath, StoresAUnitOverItselfOrItsOwner) {
  const Unit tree = MakeSampleTree();
  tree.Get("Port").Set(tree.Get("Port").GetUnit());
  // The unit stored lies inside the one it replaces, so it must outlive its owner during the
  // store.
  tree.Get("Owner").Set(tree.Get(".Owner.Name").GetUnit());
  EXPECT_EQ(GetValue<DWord>(tree.Get("Port")), 443u);
  EXPECT_EQ(GetValue<Common::String>(tree.Get("Owner")), u"ann");
}

TEST(UnitPath, NothingChangesThroughATrait) {
  const Unit tree = MakeSampleTree();
  Unit trait = tree.Get(".Owner^T");
  EXPECT_TRUE(trait.Exists());
  // A trait can be looked at, but asking for its unit through a changeable handle is refused, and
  // so is storing a trait on it.
  EXPECT_ERROR(trait.GetUnit(), kInvalidAccess);
  EXPECT_ERROR(trait.GetTrait("Flag").SetNil(), kInvalidAccess);
  // Erasing is not refused but does nothing.
  trait.Erase();
  // Owner has a property Name but no such trait, and the property must not be erased in its place.
  tree.Get(".Owner^Name").Erase();
  EXPECT_TRUE(Testing::SameUnits(tree.GetUnit(), MakeSampleTree().GetUnit()));
}

}  // namespace
}  // namespace Por::Util
