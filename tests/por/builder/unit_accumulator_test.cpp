/*
 * Builds trees through chains of builder calls, takes them out and compares them with expected
 * values. A builder keeps its position between statements, so a test can hold one handle and go on
 * from it, provided that each chain closes the levels it opened. Chains on a fresh builder make a
 * new root, while those on Reopened start inside a sample tree and rewrite or extend it. Refused
 * calls are told apart by their error codes.
 */
#include <gtest/gtest.h>

#include "por/errors.h"
#include "por/handle/value_getter.h"
#include "tests/support/errors.h"
#include "tests/support/por/sample_tree.h"

namespace Por::Util {
namespace {

using Testing::Build;
using Testing::MakeSampleTree;

// A builder whose open root holds the sample tree.
UnitBuilderRef Reopened() { return Build().Unit(MakeSampleTree().GetUnit()); }
// The End here closes the root only, so properties, traits and elements must have been closed by
// the chain before it.
Unit Finish(const UnitBuilderRef& builder) { return Unit(builder.End().Release()); }

TEST(UnitAccumulator, HandsOverTheRootThatEndedLast) {
  const UnitBuilderRef builder = Build();
  // The root 1 is still open, so there is nothing to release yet.
  EXPECT_EQ(builder.DWord(1).Release(), nullptr);
  EXPECT_EQ(GetValue<DWord>(Finish(builder.End().DWord(2))), 2u);
  EXPECT_EQ(builder.Release(), nullptr);
  // The chain has already ended 3, and the second End, in Finish, leaves nothing to hand over.
  EXPECT_FALSE(Finish(builder.DWord(3).End()));
  EXPECT_TRUE(Finish(builder.Nil().Composite().DWord(4)).IsComposite());
}

TEST(UnitAccumulator, StepsOnACopyOfTheHandleReachTheSameBuilder) {
  const UnitBuilderRef builder = Build();
  // The copy is gone after the call, yet its 7 arrives in the kept handle.
  InvokeWithCopy(builder, [](UnitBuilderRef copy) { return copy.DWord(7); });
  EXPECT_EQ(GetValue<DWord>(Finish(builder)), 7u);
}

TEST(UnitAccumulator, BuildsWhatItIsTold) {
  using namespace Testing;
  const UnitBuilderRef builder = Build().Composite();
  builder.Property("A").DWord(5).End();
  // The Ends close the element true, the empty inner array, and B together with its own array.
  builder.Property("B").Array().Boolean(true).End().Array().End().End();
  // A ready-made unit stays open like any other value, so a trait can join the T it brought along.
  builder.Property("C").Unit(*Composite({{"x", u"y"}}).With("T")).Trait("Nil").Nil().End().End();
  builder.Trait("Is").String().End();
  const Tree expected = Composite({{"A", 5u},
                                   {"B", Array({true, Array()})},
                                   {"C", Composite({{"x", u"y"}}).With("T").With("Nil")}});
  EXPECT_TRUE(SameUnits(Finish(builder).GetUnit(), *expected.With("Is", u"")));
}

TEST(UnitAccumulator, RewritesAnExistingPropertyInPlace) {
  const UnitBuilderRef builder = Reopened();
  builder.Property("Owner").Composite().Property("T").DWord(5).Trait("New").Nil().End().End().End();
  // Writing Any anew as a string drops the Nil and its trait, whereas reopening Owner as a
  // composite keeps Name and the trait T.
  builder.Property("Any").Nil().Trait("Lost").Nil().End().End();
  builder.Property("Any").String(u"text").End();
  // The second value does not replace the first, but it takes an End of its own.
  builder.Property("Twice").DWord(1).DWord(2).End().End();
  const Unit tree = Finish(builder);
  EXPECT_EQ(GetValue<DWord>(tree.Get(".Owner.T")), 5u);
  EXPECT_TRUE(tree.Has(".Owner.T^New") && tree.Has(".Owner^T") && tree.Has(".Owner.Name"));
  EXPECT_EQ(GetValue<Common::String>(tree.Get("Any")), u"text");
  EXPECT_FALSE(tree.Get("Any").GetTrait("Lost").Exists());
  EXPECT_EQ(GetValue<DWord>(tree.Get("Twice")), 1u);
}

TEST(UnitAccumulator, RefillsAnExistingArrayFromTheFront) {
  // Only element 0 is overwritten; element 1 keeps its 11 and nothing is cut off.
  const Unit shorter = Finish(Reopened().Property("List").Array().DWord(1).End().End());
  EXPECT_EQ(GetValue<DWord>(shorter.Get(".List.0")), 1u);
  EXPECT_EQ(GetValue<DWord>(shorter.Get(".List.1")), 11u);

  // The third value reopens the composite at index 2, which keeps its x, and the fourth is
  // appended, so the size grows from 3 to 4.
  const UnitBuilderRef builder = Reopened().Property("List").Array().DWord(1).End().DWord(2).End();
  const Unit longer = Finish(builder.Composite().End().Boolean(true).End().End());
  EXPECT_EQ(longer.Get("List").GetArraySize(), 4u);
  EXPECT_TRUE(longer.Has(".List.2.x"));
  EXPECT_TRUE(GetValue<bool>(longer.Get(".List.3")));
}

TEST(UnitAccumulator, RefusesCallsThatMakeNoSense) {
  EXPECT_ERROR(Build().Property("A"), kInvalidAccess);
  EXPECT_ERROR(Build().Trait("A"), kInvalidAccess);
  EXPECT_ERROR(Reopened().Property("New").Trait("A"), kInvalidAccess);
  EXPECT_ERROR(Reopened().Property("New").Nil().DWord(1), kInvalidAccess);
  EXPECT_ERROR(Reopened().Trait("New").Nil().Nil(), kInvalidAccess);
  EXPECT_ERROR(Build().Array().Nil().Composite(), kInvalidAccess);
  EXPECT_ERROR(Build().DWord(1).Property("A"), kTypeMismatch);
  EXPECT_ERROR(Reopened().Property("New").End(), kNullItem);

  const UnitBuilderRef builder = Reopened().Property("Port");
  EXPECT_ERROR(builder.Array(), kInvalidAccess);
  EXPECT_ERROR(builder.String(), kAssignKindMismatch);
  // The two refused calls opened no level, so a single End leaves Port.
  EXPECT_ERROR(builder.End().Property("List").Array().String(), kAssignKindMismatch);
  EXPECT_TRUE(Testing::SameUnits(Finish(builder.End()).GetUnit(), MakeSampleTree().GetUnit()));
}

}  // namespace
}  // namespace Por::Util
