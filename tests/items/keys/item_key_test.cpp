/*
 * Checks tagged item keys, the units and patterns made from them, and the reading of selection
 * entries. The key tests compare ItemKey with a std::map or with a list in ascending order. The
 * unit and pattern tests build their trees by hand, so they pin the stored layout itself and not
 * merely that writing and reading agree. Keys made by the helper share one tag GUID, so two of
 * them with the same base differ in the tag's value alone.
 */
#include <map>
#include <random>

#include <gtest/gtest.h>

#include "items/keys/patterns.h"
#include "items/keys/selection_entry.h"
#include "por/errors.h"
#include "por/query/unit_match.h"
#include "por/serialize/to_unit.h"
#include "tests/support/errors.h"
#include "tests/support/por/trees.h"

namespace Dori::Gxt {
namespace {

using namespace Query::Patterns;
using namespace Testing;

constexpr char kTagName[] = "0000000A-0000-0000-0000-000000000000";
constexpr auto kTag = Common::Guid::Literal(kTagName);

ItemKey Tagged(const std::string& value, ItemKey key = {u"sda", "disk"}) {
  key.SetTag({kTag, value});
  return key;
}

// Collects tags in the order of the enumeration. Process returns true to stop; the list holds at
// least one tag by then, so the default limit of 0 lets the enumeration run to its end.
struct TagList : ItemKeyTagConsumer {
  bool Process(const ItemKeyTag& tag) override {
    tags.emplace_back(tag.GetID(), tag.GetValue());
    return tags.size() == limit;
  }
  std::vector<std::pair<Common::Guid, std::string>> tags;
  std::size_t limit = 0;
};

TEST(ItemKey, TagsBehaveLikeAMapWhateverTheirValuesHold) {
  // Braces and GUID text resemble the encoding of the tags, so a value that ended early or merged
  // with its neighbour would differ from the model.
  const std::string pieces[] = {"#", "{", "}", "x", std::string(1, '\0'), kTagName};
  std::mt19937 random(1);
  ItemKey key;
  std::map<Common::Guid, std::string> model;
  for (int step = 0; step < 3000; ++step) {
    // Only the ids 8 to 11 occur, so most steps soon meet a tag that is already set or was removed
    // before.
    const Common::Guid id{static_cast<std::uint32_t>(8 + random() % 4)};
    std::string value;
    for (int i = random() % 5; i > 0; --i) value += pieces[random() % std::size(pieces)];
    if (random() % 2 == 0) {
      // emplace leaves an existing entry alone. SetTag must likewise return false for a tag that
      // is present, and the checks below show that the old value stays.
      ASSERT_EQ(key.SetTag({id, value}), model.emplace(id, value).second);
    } else {
      ASSERT_EQ(key.RemoveTag(id), model.erase(id) == 1);
    }

    // The preset value shows that GetTag leaves its output alone when the tag is missing.
    ItemKeyTag tag({}, "untouched");
    ASSERT_EQ(key.GetTag(id, tag), model.contains(id));
    ASSERT_EQ(tag.GetValue(), model.contains(id) ? model[id] : "untouched");
    TagList list;
    key.ForEachTag(list);
    // The map iterates by ascending GUID, so this fixes the order of the enumeration as well as
    // its content.
    ASSERT_EQ(list.tags, decltype(list.tags)(model.begin(), model.end()));
  }
}

TEST(ItemKey, TheConsumerStopsTheEnumeration) {
  ItemKey key = Tagged("second");
  // The null GUID sorts before the other tag, so the tag that is set last is enumerated first.
  key.SetTag({{}, "first"});
  TagList list;
  list.limit = 1;
  key.ForEachTag(list);
  ASSERT_EQ(list.tags.size(), 1u);
  EXPECT_EQ(list.tags[0].second, "first");
}

// U+10000 comes before U+FFFD because ids compare by UTF-16 code units, and its first unit is
// 0xD800. The empty value comes last of the tagged three, as its closing brace sorts after the
// letter a.
TEST(ItemKey, OrdersByTypeThenIdThenEncodedTags) {
  // A value is followed by its closing brace, so "ab" comes before "a".
  const ItemKey ascending[] = {{},
                               {u"z", "a"},
                               {u"sda", "disk"},
                               Tagged("ab"),
                               Tagged("a"),
                               Tagged(""),
                               {u"\U00010000", "disk"},
                               {u"\uFFFD", "disk"},
                               {u"a", "\xC3\xA9"}};
  // Addresses within one array follow its order, so the positions state the expected result for
  // each pair, in both directions and for a key against itself.
  for (const ItemKey& left : ascending) {
    for (const ItemKey& right : ascending) {
      EXPECT_EQ(left < right, &left < &right);
      EXPECT_EQ(left == right, &left == &right);
    }
  }
}

TEST(KeyUnit, RoundTrip) {
  // The length is given because a plain literal would end at the NUL. The type is UTF-8 in the key
  // and UTF-16 in the unit.
  const ItemKey key = Tagged("{a#", {Common::String(u"a\0b", 3), "\xC3\xA9"});
  const Tree fields =
      Composite({{"LocalID", key.GetLocalID()}, {"ItemType", u"\u00e9"}, {kTagName, u"{a#"}});
  const Tree unit = fields.With("Is", u"Dori::Gxt::ItemKey").With("PrimaryKey");
  EXPECT_TRUE(SameUnits(KeyPattern(key).GetUnit(), *unit));
  EXPECT_TRUE(Unit2ItemKey(*unit) == key);
}

TEST(KeyUnit, OtherNamesAreTagsOfTheNullGuid) {
  ItemKey key(u"1", "t");
  key.SetTag({{}, "first"});
  // Neither x nor y is a GUID, so both stand for the null GUID's tag; the value of x stays and
  // that of y is dropped.
  EXPECT_TRUE(key == Unit2ItemKey(*Composite(
                         {{"LocalID", u"1"}, {"ItemType", u"t"}, {"x", u"first"}, {"y", u"2"}})));
}

TEST(KeyUnit, RefusesOtherShapes) {
  // This unit lacks LocalID and also has a number as its ItemType; the missing property is what
  // gets reported.
  EXPECT_ERROR(Unit2ItemKey(*Composite({{"ItemType", 1}})), Por::kPropertyNotFound);
  EXPECT_ERROR(Unit2ItemKey(*Composite({{"LocalID", u""}, {"ItemType", u""}, {kTagName, 1}})),
               Por::kTypeMismatch);
}

TEST(ItemPatterns, SelectTheItemsThatTheyName) {
  const ItemKey root(u".", "root"), disk(u"sda", "disk");
  const auto item = [](const ItemKey& key, const ItemKey& parent, const char16_t* element,
                       const char16_t* type = u"Dori::Gxt::Item") {
    // An empty key precedes the real parent, so a pattern that looked at the first parent alone
    // would miss the row.
    return Composite({{"ID", KeyPattern(key).Copy()},
                      {"Parents", Array({KeyPattern({}).Copy(), KeyPattern(parent).Copy()})},
                      {"PathElement", element}})
        .With("Is", type);
  };
  // The fourth row repeats the first under another type, so it must match none of the patterns. A
  // result has one digit for each row, in this order.
  const Tree store[] = {item(disk, root, u"a"), item(Tagged("x"), root, u""),
                        item({u"sdb", "disk"}, Tagged("x", root), u"a"),
                        item(disk, root, u"a", u"Other")};
  const auto select = [&](const Dml::ViewSpec& view) {
    EXPECT_EQ(view.options, nullptr);
    std::string matches;
    for (const Tree& row : store) matches += Por::MatchPattern(*row, *view.pattern) ? '1' : '0';
    return matches;
  };
  EXPECT_EQ(select(Dml::ViewSpec(Items().GetUnitPtr())), "1110");
  // The second row has the same id and type but also a tag, so a key without tags must not select
  // it.
  EXPECT_EQ(select(ItemByKey(disk)), "1000");
  EXPECT_EQ(select(ItemByKey(Tagged("x"))), "0100");
  EXPECT_EQ(select(Children(root)), "1100");
  EXPECT_EQ(select(Children(Tagged("x", root))), "0010");
  EXPECT_EQ(select(ChildByPathElement(root, u"a")), "1000");
  // An empty path element is a value to match, not a missing condition, which would give 1100.
  EXPECT_EQ(select(ChildByPathElement(root, u"")), "0100");
}

// The entry is passed in by reference, so the fields that were read before a throw can still be
// inspected.
Common::Error Read(const Tree& unit, SelectionEntry& entry) {
  return ThrownBy([&] {
    Por::Serialization::DeserializeObject(*unit, Por::GetFactory(), [&](auto& reader) {
      Serialization::DeserializeSelectionEntry(reader, entry);
    });
  });
}

TEST(SelectionEntry, ReadingReplacesTheFieldsUpToAFailure) {
  const Tree key = KeyPattern(Tagged("x")).Copy(), options = Composite({{"Deep", true}});
  const Tree empty = Nil().With("IsEmpty");
  SelectionEntry entry{{}, nullptr, {u"old"}};
  ASSERT_SUCCESS(Read(
      Composite({{"Key", key}, {"Options", options}, {"Excluded", Array({u"a", u"b"})}}), entry));
  EXPECT_TRUE(SameUnits(*entry.Options, *options));

  EXPECT_TRUE(HasCode(Read(Composite({{"Key", key}, {"Options", empty}}), entry),
                      Por::kDeserializerFailed));
  // The earlier options are gone although the new ones could not be read, whereas a key that fails
  // below leaves the earlier key in place.
  EXPECT_EQ(entry.Options, nullptr);
  EXPECT_TRUE(HasCode(Read(Composite({{"Key", empty}}), entry), Por::kDeserializerFailed));
  EXPECT_TRUE(entry.Key == Tagged("x"));
  EXPECT_EQ(entry.Excluded, (std::vector<Common::String>{u"a", u"b"}));
}

}  // namespace
}  // namespace Dori::Gxt
