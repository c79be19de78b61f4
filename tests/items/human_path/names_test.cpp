/*
 * Checks the rules for names that paths are written with and matched against. Path text is split
 * into elements, a pattern consumes these one by one as items are matched, and a format picks the
 * name to write for an item or type. The display name mode selects which names count in both
 * directions, and most cases therefore run with it on and off. Attributes of the wrong type are
 * mixed in to pin down where they are ignored and where they fail.
 */
#include <gtest/gtest.h>

#include "items/human_path/basic_factory.h"
#include "items/human_path/path_text.h"
#include "items/human_path/resolve_settings.h"
#include "por/errors.h"
#include "tests/support/errors.h"
#include "tests/support/items/rows.h"

namespace Dori::Human {
namespace {

using namespace Testing;

const DisplayNameMode kOn(true);
const DisplayNameMode kOff(false);

// The element name and the display name differ, so a result shows which of the two was used.
Gxt::ReadOnlyItem MakeItem(const Tree& attributes) {
  return {{u"id", "t"}, u"element", {}, u"Displayed", attributes.Copy()};
}

Tree Named(std::initializer_list<Tree> names) {
  return Composite({{"AlternativeNames", Array(names)}});
}

// A single leading slash is an element, a leading backslash is not, and a doubled or trailing
// separator vanishes. Three or more slashes after a name hold an element "/", which is written
// back as "///". The joined text may differ from the input, as "///x" becomes "////x", but must
// parse to the same elements.
TEST(PathText, IsParsedAndJoined) {
  const struct {
    const char16_t* text;
    PathElements elements;
    const char16_t* joined;
  } cases[] = {
      {u"", {}, u""},
      {u"/", {u"/"}, u"/"},
      {u"/home//user/", {u"/", u"home", u"user"}, u"/home/user"},
      {u"\\home\\user", {u"home", u"user"}, u"home/user"},
      {u"C:\\", {u"C:"}, u"C:"},
      {u"server///share/dir", {u"server", u"/", u"share", u"dir"}, u"server///share/dir"},
      {u"a////b", {u"a", u"/", u"b"}, u"a///b"},
      {u"a///", {u"a", u"/"}, u"a///"},
      {u"///x", {u"/", u"/", u"x"}, u"////x"},
  };
  for (const auto& [text, elements, joined] : cases) {
    SCOPED_TRACE(Common::ToUtf8String(text));
    EXPECT_EQ(ParsePathElements(text), elements);
    EXPECT_EQ(JoinPathElements(elements), joined);
    EXPECT_EQ(ParsePathElements(joined), elements);
  }
}

// A failed match consumes nothing. The whole text is accepted just while no element has been
// consumed, which lets a name that contains a separator match. The flag asks for equal case, and
// without it "Ö" equals "ö".
TEST(PathMatcher, ConsumesElementsInOrderOrTheWholeTextAtOnce) {
  const Common::String text = u"Volume (D:)\\Dökumente";
  const auto stepwise = CreatePathElementsMatcher(text);
  EXPECT_FALSE(stepwise->Match(u"Dökumente", true));
  EXPECT_TRUE(stepwise->Match(u"Volume (D:)", true));
  EXPECT_FALSE(stepwise->Match(text, true));
  EXPECT_FALSE(stepwise->Match(u"DÖKUMENTE", true));
  EXPECT_FALSE(stepwise->IsComplete());
  EXPECT_TRUE(stepwise->Match(u"DÖKUMENTE", false));
  EXPECT_TRUE(stepwise->IsComplete());
  EXPECT_FALSE(stepwise->Match(u"Dökumente", true));

  const auto atOnce = CreatePathElementsMatcher(text);
  EXPECT_TRUE(atOnce->Match(text, true));
  EXPECT_TRUE(atOnce->IsComplete());

  EXPECT_TRUE(CreatePathElementsMatcher(u"")->IsComplete());
  // An empty text is complete from the start, so not even an empty name matches it.
  EXPECT_FALSE(CreatePathElementsMatcher(u"")->Match(u"", true));
}

// With the mode on, a GUID in first place gives way to the display name, not to the second
// alternative. One entry that is no string voids the whole list, as does a string in place of the
// list.
TEST(ItemFormats, PreferTheFirstAlternativeName) {
  constexpr char16_t kGuid[] = u"{11111111-2222-4333-8444-555555555555}";
  const struct {
    Tree attributes;
    const char16_t* on;
    const char16_t* off;
  } cases[] = {
      {Named({u"C:", u"Volume1"}), u"C:", u"C:"},
      {Named({kGuid, u"C:"}), u"Displayed", kGuid},
      {Composite(), u"Displayed", u"element"},
      {Named({u"C:", 1}), u"Displayed", u"element"},
      {Composite({{"AlternativeNames", u"C:"}}), u"Displayed", u"element"},
      {Tree(1), u"Displayed", u"element"},
  };
  for (const auto& [attributes, on, off] : cases) {
    SCOPED_TRACE(Dump(*attributes));
    EXPECT_EQ(BasicFactory().CreateItemFormat(kOn)->Format(MakeItem(attributes)), on);
    EXPECT_EQ(BasicFactory().CreateItemFormat(kOff)->Format(MakeItem(attributes)), off);
  }
}

// Any alternative name is accepted, though just the first is written. Such names shut out the
// element name but not the display name. Case is ignored only for a flag that is the boolean
// false: a 0 counts as absent.
TEST(ItemPatterns, AcceptTheNamesOfTheirMode) {
  const auto flagged = [](const Tree& flag) {
    return Composite({{"AlternativeNames", Array({u"C:"})}, {"CaseSensitiveResolveFlag", flag}});
  };
  const struct {
    Tree attributes;
    const char16_t* path;
    bool on;
    bool off;
  } cases[] = {
      {Composite(), u"Displayed", true, false},
      {Composite(), u"element", false, true},
      {Named({u"C:"}), u"Displayed", true, false},
      {Named({u"C:"}), u"element", false, false},
      {Named({u"C:", u"Volume1"}), u"Volume1", true, true},
      {Named({u"C:"}), u"c:", false, false},
      {flagged(false), u"c:", true, true},
      {flagged(0), u"c:", false, false},
  };
  for (const auto& [attributes, path, on, off] : cases) {
    SCOPED_TRACE(Common::ToUtf8String(path) + Dump(*attributes));
    for (const auto& [mode, expected] : {std::pair(kOn, on), std::pair(kOff, off)}) {
      const auto pattern = BasicFactory().CreateItemResolvePattern(path, mode);
      EXPECT_EQ(pattern->Match(MakeItem(attributes)), expected);
      // The path has one element, so a match also completes the pattern.
      EXPECT_EQ(pattern->IsComplete(), expected);
    }
  }
}

// An item that bears both names still consumes just "a", and the next one consumes "b". Attributes
// that are no composite fail here, where the formats fall back, and leave the pattern as it was.
TEST(ItemPatterns, ConsumeOneNameOfEachItem) {
  const auto pattern = BasicFactory().CreateItemResolvePattern(u"a/b", kOff);
  EXPECT_TRUE(pattern->Match(MakeItem(Named({u"a", u"b"}))));
  EXPECT_ERROR(pattern->Match(MakeItem(1)), Por::kTypeMismatch);
  EXPECT_FALSE(pattern->IsComplete());
  EXPECT_TRUE(pattern->Match(MakeItem(Named({u"a", u"b"}))));
  EXPECT_TRUE(pattern->IsComplete());
}

// A type without names is written by its id, with the invalid byte replaced by U+FFFD, but a
// pattern does not accept an id. Case counts here.
TEST(TypeNames, AreTheAlternativeNamesAndTheIdIsOnlyWritten) {
  const Gxt::ItemType named("id", {}, Named({u"Disks", u"Drives"}).Copy());
  const Gxt::ItemType unnamed("id\xFF", {}, nullptr);
  const BasicFactory factory;
  EXPECT_EQ(factory.CreateTypeFormat()->Format(named), u"Disks");
  EXPECT_EQ(factory.CreateTypeFormat()->Format(unnamed), u"id\uFFFD");
  EXPECT_TRUE(factory.CreateTypeResolvePattern(u"Drives")->Match(named));
  EXPECT_FALSE(factory.CreateTypeResolvePattern(u"disks")->Match(named));
  EXPECT_FALSE(factory.CreateTypeResolvePattern(u"id")->Match(named));
}

TEST(ResolveSettings, BadlyTypedValuesCountAsAbsent) {
  const Gxt::ItemKey root(u"root", "t");
  ResolveSettings settings;
  // The number is no boolean, so the last argument decides the mode.
  settings.SetFixedRoot(root, Composite({{"HumanMatchByDisplayName", 0}}).Copy(), true);
  EXPECT_TRUE(settings.DisplayNameMode.IsOn());

  const Tree extensions = Composite({{"FixedResolveRoots", Array({KeyUnit(root), Composite()})},
                                     {"ResolveRoots", u"t"},
                                     {"HumanPathRefs", Array({u"Path"})}});
  // Loading replaces the mode set above, and without a value in the type it is off. One malformed
  // key empties the whole list of fixed roots, including the valid key.
  settings.LoadFromType({"t", {}, extensions.Copy()});
  EXPECT_TRUE(settings.FixedResolveRoots.empty());
  EXPECT_TRUE(settings.ResolveRoots.empty());
  EXPECT_FALSE(settings.DisplayNameMode.IsOn());
  EXPECT_EQ(settings.HumanPathRefs, std::vector<Common::String>{u"Path"});

  EXPECT_EQ(ReadHumanRouteType(MakeItem(Composite({{"HumanRouteType", -5}}))), -5);
  // An unsigned 5 has the wrong type and reads as 0, the value of an item without a rank.
  EXPECT_EQ(ReadHumanRouteType(MakeItem(Composite({{"HumanRouteType", 5u}}))), 0);
}

}  // namespace
}  // namespace Dori::Human
