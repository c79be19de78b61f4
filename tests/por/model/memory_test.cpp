#include <gmock/gmock.h>

#include "platform/unit_factory.h"
#include "por/errors.h"
#include "por/model/cast.h"
#include "tests/support/errors.h"
#include "tests/support/por/trees.h"

namespace Por {
namespace {

using namespace Testing;

const Construction::UnitFactory& factory = GetInMemoryUnitFactory();

TEST(UnitFactory, MakesEachKindUnderItsName) {
  Common::String names;
  std::uint32_t index = 0;
  for (const Tree& tree : std::initializer_list<Tree>{
           Nil(), true, Byte{1}, SByte{1}, Word{1}, SWord{1}, 1u, 1, std::uint64_t{1}, 1ll, 1.0,
           Blob(), Common::Guid(), u"", Common::Error(), Array(), Composite()}) {
    EXPECT_EQ(Util::GetValueTypeIndex(*tree), Kind(index));
    names += Util::GetValueTypeName(Kind(index++)) + u" ";
  }
  EXPECT_EQ(names + Util::GetValueTypeName(Kind::None),
            u"nil boolean byte sbyte word sword dword sdword qword sqword double blob guid string "
            u"error array composite 17");
}

TEST(UnitFactory, ErrorUnitOfTheHostsFactorySharesNoRecord) {
  const Construction::UnitFactory* hosts = nullptr;
  ASSERT_EQ(GetPorViewUnitFactory(&hosts), 0);
  const auto error = Common::Error(kBadRoute, "outer").WithReason(Common::Error(kNullItem));
  const auto unit = hosts->CreateError(error);
  const Common::Error& stored = AsValue<Common::Error>(*unit)->Get();
  EXPECT_EQ(stored.GetText(), u"outer");
  EXPECT_EQ(stored.GetCause().GetCode(), kNullItem);
  EXPECT_NE(stored.GetRecord(), error.GetRecord());
  EXPECT_NE(stored.GetCause().GetRecord(), error.GetCause().GetRecord());
}

TEST(Holders, RefuseNullAndStayUnchanged) {
  Tree array = Array({1});
  Tree composite = Composite();
  EXPECT_ERROR(factory.CreateTrait("a", nullptr), kNullItem);
  EXPECT_ERROR(AccessArray(*array).Insert(0, nullptr), kNullItem);
  EXPECT_ERROR(AccessArray(*array).PushBack(nullptr), kNullItem);
  EXPECT_ERROR(AccessArray(*array).PushFront(nullptr), kNullItem);
  EXPECT_ERROR((*array).GetTraits().Add(nullptr), kNullItem);
  EXPECT_ERROR(AccessComposite(*composite).Set(nullptr), kNullItem);
  EXPECT_TRUE(SameUnits(*array, *Array({1})));

  const Common::Error error = ThrownBy([] { return factory.CreateProperty("a", nullptr); });
  EXPECT_TRUE(HasCode(error, kNullItem));
  EXPECT_STREQ(error.GetLineTag().function, "PropertyHolder");
  EXPECT_STREQ(error.GetFieldNames(), "TraceLevel,$module");
}

TEST(TraitsHolder, SortsByNameAndValueAndDropsDuplicates) {
  Tree tree = Nil().With("b", 1ull).With("b", 1u).With("a").With("B").With("b", 1u);
  (*tree).GetTraits().Add(factory.CreateTrait("b", Tree(1u).With("t").Copy()));
  EXPECT_EQ(Dump(*tree),
            " Root (NIL)\n   [B (NIL)]\n   [a (NIL)]\n   [b (j) = 1]\n"
            "   [b (j) = 1     [t (NIL)]]\n   [b (y) = 1]\n");
  EXPECT_EQ((*tree).GetTraits().Remove("b"), 3u);
  EXPECT_EQ((*tree).GetTraits().Remove("b"), 0u);
  EXPECT_TRUE(SameUnits(*tree, *Nil().With("a").With("B")));
}

TEST(ArrayHolder, InsertsAndRemovesAtBothEndsAndCopiesViewUnits) {
  Tree tree = Array({1, 2, 3});
  Construction::ArrayValue& array = AccessArray(*tree);
  array.Erase(0);
  array.PushFront(*Tree(9).With("t"));
  array.Insert(3, Tree(4).Copy());
  array.PushBack(*tree);
  const Tree before = Array({Tree(9).With("t"), 2, 3, 4});
  EXPECT_TRUE(SameUnits(ElementAt(array, 4), *before));
  array.PopBack();
  array.PopFront();
  AsValue<int>(ElementAt(array, 1))->Set(7);
  EXPECT_TRUE(SameUnits(*tree, *Array({2, 7, 4})));

  std::vector<int> ends;
  const auto keep = [&ends](const View::Unit& unit) { ends.push_back(AsValue<int>(unit)->Get()); };
  FunctionProcessor<const View::Unit, decltype(keep)> processor(keep);
  array.GetFirst(processor);
  array.GetLast(processor);
  EXPECT_THAT(ends, testing::ElementsAre(2, 4));
}

TEST(ArrayHolder, RefusesIndexesOutOfRange) {
  Tree tree = Array();
  Construction::ArrayValue& array = AccessArray(*tree);
  const auto fail = [](Construction::Unit&) { ADD_FAILURE(); };
  FunctionProcessor<Construction::Unit, decltype(fail)> processor(fail);
  EXPECT_ERROR(array.GetFirst(processor), kIndexOutOfRange);
  EXPECT_ERROR(array.GetLast(processor), kIndexOutOfRange);
  EXPECT_ERROR(array.GetAt(0, processor), kIndexOutOfRange);
  EXPECT_ERROR(array.Erase(0), kIndexOutOfRange);
  auto unit = factory.CreateNil();
  EXPECT_ERROR(array.Insert(1, std::move(unit)), kIndexOutOfRange);
  EXPECT_NE(unit, nullptr);
  array.PopBack();
  array.PopFront();
  EXPECT_TRUE(array.IsEmpty());
}

TEST(CompositeHolder, KeepsOnePropertyPerNameInNameOrder) {
  Tree tree = Composite({{"b", 1}, {"d", 2}, {"a", 3}, {"b", 4}, {"c", 5}, {"d", 6}});
  Construction::CompositeValue& composite = AccessComposite(*tree);
  composite.Remove("c");
  composite.Remove("bb");
  std::string seen;
  auto iterator = composite.GetIterator();
  for (auto copy = iterator; iterator.IsValid(); copy.Advance()) {
    seen += iterator.GetCurrent().GetName().GetText();
    seen += std::to_string(AsValue<int>(iterator.GetCurrent().GetValue())->Get());
  }
  EXPECT_EQ(seen, "a3b4d6");
  EXPECT_TRUE(Find(composite, "b", [](auto&) { return false; }));
  EXPECT_FALSE(Find(composite, "c", [](auto&) { ADD_FAILURE(); }));
}

}  // namespace
}  // namespace Por
