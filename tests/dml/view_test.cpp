/*
 * Checks how view options are built up, how errors describe a view, and which unit of an object
 * counts as its key. The option helpers take a view and return a changed one, so the tests chain
 * them and compare the resulting tree with a literal one. Wrong input must raise an error and not
 * be overwritten.
 */
#include <gtest/gtest.h>

#include "dml/errors.h"
#include "dml/store/object_key.h"
#include "dml/view/options.h"
#include "por/errors.h"
#include "por/handle/data_accessor.h"
#include "tests/support/errors.h"
#include "tests/support/por/trees.h"

namespace Dml {
namespace {

using namespace Testing;

const auto& factory = Por::GetInMemoryUnitFactory();

TEST(ViewOptions, AddUpUnderTheNamesThatTheStoreKnows) {
  const ViewSpec first = WithLimit(ViewSpec(Composite().Copy()), 9, factory);

  // Starts again from the first view, whose limit of 9 must still stand at the end. A second mask
  // or limit replaces the one before it: "Old" gives way to "Name", and 9 to 3.
  ViewSpec view = WithMask(first, Composite({{"Old", Nil()}}).Copy(), factory);
  view = WithMask(view, Composite({{"Name", Nil()}}).Copy(), factory);
  view = WithLimit(view, 3, factory);
  view = WithDescendingSort(view, *Composite({{"Period", Composite({{"End", 0u}})}}), factory);
  view = WithTimeStampSort(view, factory);
  view = WithFullObjectNotifications(view, factory);

  // Sort keys add up instead, in the order of the calls. Each key is a path to a leaf that carries
  // the direction as an attribute; the space after "Ascending" is part of the expected name.
  const Tree keys =
      Array({Composite({{"Period", Composite({{"End", Tree(0u).With("Descending")}})}}),
             Composite({{"DmlTimeStamp", Tree(Por::SQWord{0}).With("Ascending ")}})});
  EXPECT_TRUE(SameUnits(*view.options, *Composite({{"Mask", Composite({{"Name", Nil()}})},
                                                   {"LimitOptions", 3u},
                                                   {"SortingOptions", keys},
                                                   {"FullObjectNotifications", true}})));
  EXPECT_EQ(view.pattern, first.pattern);
  EXPECT_TRUE(SameUnits(*first.options, *Composite({{"LimitOptions", 9u}})));
}

TEST(ViewOptions, SortPathThatEndsInAContainerIsDropped) {
  // Only a plain value can end a sort path. A composite or an array there leaves the options
  // empty, without an error.
  for (const Tree& leaf : {Composite(), Array({1u})}) {
    const ViewSpec view = WithDescendingSort({}, *Composite({{"A", leaf}}), factory);
    EXPECT_TRUE(SameUnits(*view.options, *Composite()));
  }
}

TEST(ViewOptions, OptionOfAnotherKindIsRefused) {
  // Each option holds a value of the wrong kind: text for the limit, a number for the sort keys
  // and a number for the flag. The last check goes one level up, where the options themselves are
  // an array.
  const ViewSpec view(
      nullptr,
      Composite({{"LimitOptions", u"x"}, {"SortingOptions", 1u}, {"FullObjectNotifications", 1u}})
          .Copy());
  EXPECT_ERROR(WithLimit(view, 1, factory), Por::kTypeMismatch);
  EXPECT_ERROR(WithTimeStampSort(view, factory), Por::kTypeMismatch);
  EXPECT_ERROR(WithFullObjectNotifications(view, factory), Por::kTypeMismatch);
  EXPECT_ERROR(WithCounter(ViewSpec(nullptr, Array().Copy()), factory), Por::kTypeMismatch);
}

TEST(ViewOptions, EveryCounterGetsANewTemplateWithAKey) {
  const auto idOf = [](const ViewSpec& view) {
    const Por::ConstDataAccessor options(view.options);
    return GetObjectKey(options["Counter"]["CounterObjectTemplate"].GetUnit());
  };
  const ViewSpec once = WithCounter({}, factory);
  const ViewSpec twice = WithCounter(once, factory);
  EXPECT_NE(Por::Util::GetValue<Common::Guid>(*idOf(once)),
            Por::Util::GetValue<Common::Guid>(*idOf(twice)));

  Tree options = Composite();
  // The template has an ID but no key mark. The call must fail before it touches the options, so
  // no half-made counter is left.
  EXPECT_ERROR(SetCounter(*options, *Composite({{"ID", 1u}}), factory), kNoObjectKey);
  EXPECT_FALSE(HasCounter(*options));
}

TEST(ViewOptions, OnlyADWordIsACounterValue) {
  EXPECT_EQ(GetCounterValue(*Composite({{"CounterValue", 7u}})), 7u);
  // A signed 64-bit 7, a missing value and a nil row all read as 0.
  for (const Tree& row : {Composite({{"CounterValue", Por::SQWord{7}}}), Composite(), Nil()}) {
    EXPECT_EQ(GetCounterValue(*row), 0u);
  }
}

TEST(ViewErrors, ShowTheViewEvenWithoutItsUnits) {
  const auto here = Common::LineTag::Here();
  // An empty view has neither pattern nor options. The labels must still appear, with nothing
  // after them.
  EXPECT_TRUE(MakeViewSpecError(here, {}).GetText().ends_with(u"\nPattern: \nOptions: "));

  const Common::Error count = MakeObjectCountError(here, {});
  EXPECT_TRUE(HasCode(count, kObjectCount));
  EXPECT_EQ(count.GetNumber("TraceLevel"), 4);

  const ViewSpec view(Composite({{"Name", u"wanted"}}).Copy());
  for (const auto make : {MakeViewSpecError, MakeObjectCountError}) {
    EXPECT_NE(make(here, view).GetText().find(u"wanted"), Common::String::npos);
  }
}

TEST(ObjectKey, FirstMarkInLevelOrderDecides) {
  const auto marked = [](const Tree& value) { return value.With("PrimaryKey"); };
  // The search goes level by level, the root first, and does not compare depth-first. In the third
  // case "Deep" comes earlier in the tree, but "B" lies one level higher and wins. In the last
  // case the mark has a value of its own, and that text is the key instead of the marked 1.
  const std::pair<Tree, Tree> cases[] = {
      {marked(Composite({{"A", marked(1u)}})), marked(Composite({{"A", marked(1u)}}))},
      {Composite({{"A", marked(1u)}, {"B", marked(2u)}}), marked(1u)},
      {Composite({{"A", Composite({{"Deep", marked(1u)}})}, {"B", marked(2u)}}), marked(2u)},
      {Composite({{"A", Array({0u, marked(3u)})}}), marked(3u)},
      {Composite({{"A", Tree(1u).With("PrimaryKey", u"text")}}), u"text"},
  };
  for (const auto& [object, key] : cases) EXPECT_TRUE(SameUnits(*GetObjectKey(*object), *key));

  // The name "ID" alone does not make a key.
  EXPECT_ERROR(GetObjectKey(*Composite({{"ID", 1u}})), kNoObjectKey);
}

}  // namespace
}  // namespace Dml
