#include "por/model/views.h"

#include <gmock/gmock.h>

#include "por/errors.h"
#include "por/model/recursive_decoration.h"
#include "por/ops/arrays.h"
#include "por/ops/properties.h"
#include "por/ops/traits.h"
#include "tests/support/capture.h"
#include "tests/support/errors.h"
#include "tests/support/por/trees.h"

namespace Por {
namespace {

using namespace Testing;
using Bare = View::RecursiveDecoration::UnitDecorator<View::HideTraitsUnit>;

TEST(Views, HideTraitsOfTheTopUnitOnly) {
  const Tree value = Array({Nil().With("B")});
  const Tree tree = value.With("A", 1).With("B", 1).With("B", 2).With("C");
  const View::ExcludeTraitUnit withoutB(*tree, "B");
  EXPECT_TRUE(SameUnits(withoutB, *value.With("A", 1).With("C")));
  EXPECT_FALSE(Util::HasTrait(withoutB, "B"));
  EXPECT_TRUE(Util::HasTrait(withoutB, "C"));
  EXPECT_TRUE(SameUnits(View::SieveTraitsUnit(*tree, "C", false), *value.With("C")));
  EXPECT_TRUE(SameUnits(View::HideTraitsUnit(*tree), *value));
}

TEST(RecursiveDecoration, HidesAllTraitsAndItsItemsOutliveTheLookUp) {
  const Tree tree =
      Composite({{"a", Array({Tree(1).With("t")}).With("t")}, {"b", Nil().With("t")}});
  const Bare bare(*tree);
  EXPECT_TRUE(SameUnits(Bare(static_cast<const View::Unit&>(bare)),
                        *Composite({{"a", Array({1})}, {"b", Nil()}})));

  const View::Unit& array = Util::GetPropertyValue(bare, "a").GetValue();
  const View::Unit* element = ReadArrayElement(array, 0);
  EXPECT_FALSE(Util::HasProperty(bare, "c"));
  EXPECT_TRUE(SameUnits(*element, *Tree(1)));

  std::string names;
  for (auto i = AccessComposite(bare).GetIterator(); i.IsValid(); i.Advance()) {
    names += i.GetCurrent().GetName().GetText();
    EXPECT_FALSE(Util::HasTraits(i.GetCurrent().GetValue()));
  }
  EXPECT_EQ(names, "ab");
}

TEST(TypeMismatch, NamesBothKindsAndTracesTheStack) {
  const LogCapture log;
  View::ArrayVisitor arraysOnly;
  View::DelegatingUnitReader reader(static_cast<View::UnitReader&>(arraysOnly));
  (*Array()).Accept(reader);
  const Common::Error error = ThrownBy([&] { (*Composite()).Accept(reader); });
  EXPECT_TRUE(HasCode(error, kTypeMismatch));
  EXPECT_EQ(error.GetText(), u"A value of type 'array' was expected, but the type is 'composite'.");
  EXPECT_EQ(error.GetNumber("TraceLevel"), 1);
  EXPECT_THAT(log.Text(),
              testing::ContainsRegex("Stack logging from 'Por::Util::Detail::MakeTypeMismatchError'"
                                     ".*Stack frame 0: '"));

  EXPECT_EQ(Util::Detail::MakePropertyTypeMismatchError("Port", Kind::DWord, Kind::None).GetText(),
            u"The property 'Port' should be of type 'dword', but its type is '17'.");
}

}  // namespace
}  // namespace Por
