/*
 * Checks the conversion of stored rows to items and item types, the lookup of stored errors, and
 * the tagging and formatting of keys. The rows are built in memory and converted directly, without
 * a store or a job. Most failures are compared as the whole list of codes, from the outer error to
 * its cause, so a lost or added layer fails the test too.
 */
#include "items/model/convert.h"

#include "items/keys/key_tags.h"
#include "items/keys/key_text.h"
#include "items/keys/well_known.h"
#include "items/model/error_item.h"
#include "por/errors.h"
#include "tests/items/tree/fixture.h"

namespace Dori::Gxt {
namespace {

using namespace std::literals;

std::shared_ptr<Item> ItemWith(const std::optional<Tree>& attributes) {
  return Unit2Item(*ItemRow(Key("A"), {}, attributes), factory);
}

TEST(ItemConversion, KeepsDistinctParentsAndOutlivesItsRow) {
  const ItemKey key(u"a\0b"s, "t");
  const ItemKey tagged = WithKeyTag(Key("P"), "view");
  const Tree attributes = Composite({{"Size", 1u}});
  // The row is a temporary that ends with this statement, so the checks below see only what the
  // item has kept for itself.
  const auto item =
      Unit2Item(*ItemRow(key, {Key("Q"), Key("P"), tagged, Key("Q")}, attributes), factory);

  const auto clone = item->Clone();
  EXPECT_EQ(clone->GetKey(), key);
  EXPECT_EQ(clone->GetPathElement(), u"a\0b"s);
  EXPECT_EQ(clone->GetDisplayedName(), u"a\0b!"s);
  // The second Q is dropped and the first keeps its place. P with a tag is another key than P, so
  // both remain.
  EXPECT_EQ(clone->GetParents(), (std::vector{Key("Q"), Key("P"), tagged}));
  EXPECT_TRUE(SameUnits(*clone->GetAttributes(), *attributes));
  // The clone shares the attributes with the item instead of copying them.
  EXPECT_EQ(clone->GetAttributes(), item->GetAttributes());
}

TEST(ItemConversion, MalformedRowsFailWithTheirCause) {
  const auto without = [](const char* name) {
    Tree row = ItemRow(Key("A"));
    Por::Util::DeleteProperty(*row, Por::Title(std::string(name)));
    return row;
  };
  const auto with = [](const char* name, const Tree& value) {
    Tree row = ItemRow(Key("A"));
    Por::Util::AddProperty(*row, Por::Title(std::string(name)), value.Copy(), factory);
    return row;
  };
  // A missing field and a field of the wrong kind have different causes. The empty composite among
  // the parents fails as a key without its fields, and the last row is no composite at all.
  const std::pair<Tree, Common::ErrorCode> cases[] = {
      {without("ID"), Por::kPropertyNotFound},
      {without("DisplayedName"), Por::kPropertyNotFound},
      {without("PathElement"), Por::kPropertyNotFound},
      {with("PathElement", 1u), Por::kTypeMismatch},
      {with("Parents", KeyUnit(Key("P"))), Por::kTypeMismatch},
      {with("Parents", Array({Composite()})), Por::kPropertyNotFound},
      {u"row", Por::kTypeMismatch},
  };
  for (const auto& [row, cause] : cases) {
    EXPECT_EQ(CodesOf(ThrownBy([&] { return Unit2Item(*row, factory); })),
              (Codes{kConversionFailed, cause}))
        << Dump(*row);
  }
  // Of the fields removed here, Parents is the one that may be missing; the item then has no
  // parents.
  EXPECT_TRUE(Unit2Item(*without("Parents"), factory)->GetParents().empty());
  EXPECT_EQ(CodesOf(ThrownBy([] {
              return Unit2Type(*Composite({{"ID", 1u}}), factory);
            })),
            (Codes{kConversionFailed, Por::kTypeMismatch}));
}

TEST(ItemTypeConversion, ReadsIdsUpToANulAndTheProxyFlag) {
  // Type ids end at a NUL, unlike the ids of items. The third parent thus becomes a second "b" and
  // is dropped, while the others keep their order instead of being sorted.
  const auto type = Unit2Type(
      *Composite({{"ID", u"x\0y"s}, {"ParentTypes", Array({u"b", u"a", u"b\0c"s})}}), factory);
  EXPECT_EQ(type->GetID(), "x");
  EXPECT_EQ(type->GetParentTypes(), (Names{"b", "a"}));
  EXPECT_FALSE(IsProxiedType(*type));

  const auto isProxied = [](const Tree& extensions) {
    return IsProxiedType(*Unit2Type(*ItemTypeRow(u"x", extensions), factory));
  };
  EXPECT_TRUE(isProxied(Composite({{"IsProxied", true}})));
  // Only a boolean counts: the text "true" means not proxied and is no error, but extensions that
  // are not a composite throw.
  EXPECT_FALSE(isProxied(Composite({{"IsProxied", u"true"}})));
  EXPECT_FALSE(isProxied(Composite()));
  EXPECT_ERROR(isProxied(u"text"), Por::kTypeMismatch);
}

TEST(ErrorItems, AStoredSuccessDoesNotHideALaterFailure) {
  const auto success = ItemWith(ErrorAttributes({}));
  const auto failure = ItemWith(ErrorAttributes(Error(kFakeFailure)));
  const auto text = ItemWith(Composite({{"ErrorItemInfo", u"text"}}));
  const auto other = ItemWith(ErrorAttributes(Error(kNoRootItem)));

  EXPECT_SUCCESS(FindErrorItemInfo({ItemWith({}), text, success}));
  // The stored success is passed over, and the first failure in the list wins over the later one.
  EXPECT_EQ(CodesOf(FindErrorItemInfo({success, text, failure, other})), Codes{kFakeFailure});

  const auto thrownFor = [](const std::shared_ptr<Item>& item) {
    return CodesOf(ThrownBy([&] { ThrowIfErrorItem(Common::LineTag::Here(), *item); }));
  };
  EXPECT_EQ(thrownFor(text), Codes{});
  // A stored success still marks an error item, so this throws, with no cause below kErrorItem.
  // Information of the wrong kind, as in the text item, does not count as a mark.
  EXPECT_EQ(thrownFor(success), Codes{kErrorItem});
  EXPECT_EQ(thrownFor(failure), (Codes{kErrorItem, kFakeFailure}));
  EXPECT_EQ(thrownFor(ItemWith(u"text")), Codes{Por::kTypeMismatch});
}

TEST(KeyTags, AnEmptyValueLeavesTheTagInPlace) {
  const ItemKey plain = WithKeyTag(Key("A"), kMachineIdTag, "m");
  const ItemKey files = WithKeyTag(plain, kFilesKind);
  EXPECT_NE(files, plain);
  // An empty value is not a way to remove the tag; WithoutKeyTag does that.
  EXPECT_EQ(WithKeyTag(files, ""), files);
  // A new value replaces the old one, while SetTag on the key itself would refuse it. The machine
  // tag is untouched by either change.
  EXPECT_EQ(WithKeyTag(files, kDisksKind), WithKeyTag(plain, kDisksKind));
  EXPECT_EQ(WithoutKeyTag(files), plain);
}

TEST(KeyText, QuotesAndEscapesEveryPiece) {
  // The id keeps its NUL but the type ends there. The tags follow the order of their GUIDs, so the
  // one added last is printed first.
  const std::pair<ItemKey, Common::String> cases[] = {
      {{}, u"('','')"},
      {{uR"(a'b\c)", "t'"}, uR"(('a\'b\\c','t\''))"},
      {{u"a\0b"s, "t\0u"s}, u"('a\0b','t')"s},
      {WithKeyTag(WithKeyTag(Key("1"), "x'"), kMachineIdTag, "y"),
       uR"(('1','t',{'0B781614-5AED-4A10-9B79-0A607CB7EEAE':'y',)"
       uR"('4B2A7A93-A44F-4155-BDE3-A023C57C9431':'x\''}))"},
  };
  for (const auto& [key, text] : cases) EXPECT_EQ(FormatItemKey(key), text);
}

}  // namespace
}  // namespace Dori::Gxt
