#include "por/query/unit_match.h"

#include "por/errors.h"
#include "por/model/cast.h"
#include "por/ops/copy.h"
#include "tests/support/errors.h"
#include "tests/support/por/foreign_unit.h"
#include "tests/support/por/trees.h"

namespace Por {
namespace {

using Testing::Array;
using Testing::Composite;
using Testing::Nil;
using Testing::Tree;

// A pattern of the source's kind with one condition.
Tree Where(const Tree& source, std::string_view name, const Tree& operand) {
  const Tree blank = Util::IsComposite(*source)
                         ? Composite()
                         : Util::CopyUnitValue(*source, GetInMemoryUnitFactory());
  return blank.With(name, operand);
}

TEST(MatchPattern, EachConditionTellsTwoSourcesApart) {
  const Tree marked = Tree(1U).With("x");
  const struct {
    const char* name;
    Tree operand, accepted, refused;
  } kCases[] = {
      {"Is", u"A", Composite().With("Is", u"B").With("Is", u"A"), Composite().With("Is", u"B")},
      {"EqualValue", 1U, marked, 2U},
      {"Not", 1U, 2U, 1U},
      {"Or", Array({1U, Tree(0U).With("Greater", 8U)}), 9U, 8U},
      {"Less", 1U, 0U, 0ULL},
      {"LessEqual", 1U, 1U, marked},
      {"Greater", 1U, marked, 1U},
      {"GreaterEqual", 1U, 1U, 0U},
      {"Between", Composite({{"From", 1U}, {"To", 5U}}), 5U, 6U},
      {"Between", Composite({{"From", 1U}, {"To", 5U}}), 1U, 0U},
      {"In", Array({2U, 1U}), 1U, marked},
      {"ValueIn", Array({2U, 1U}), marked, 3U},
      {"IncludedInArray", 1U, Array({2U, 1U}), Array({marked})},
      {"ValueIncludedInArray", 1U, Array({marked}), 1U},
      {"HasIntersection", Array({2U, 1U}), Array({3U, marked}), Array()},
      {"Like", u"x%z_", u"xyyz1", u"Xz1"},
      {"Like", u"x%", Array({1U, u"xy"}).With("Searchable"), Array({u"xy"})},
      {"DirectRelative", u"xy", u"xyz", u"x"},
      {"Source", u"s", marked.With("Source", u"s"), marked.With("Source", u"t")},
      {"Source", Nil().With("AnyValue"), marked.With("Source", u"t"), marked},
      {"PrimaryKey", Nil(), marked.With("PrimaryKey"), marked},
      {"ForeignKey", u"T", marked.With("ForeignKey", u"T"), marked.With("ForeignKey")},
  };
  for (const auto& [name, operand, accepted, refused] : kCases) {
    EXPECT_TRUE(MatchPattern(*accepted, *Where(accepted, name, operand))) << name;
    EXPECT_TRUE(MatchPattern(*Testing::MakeForeignCopy(*accepted),
                             *Testing::MakeForeignCopy(*Where(accepted, name, operand))))
        << name;
    EXPECT_FALSE(MatchPattern(*refused, *Where(refused, name, operand))) << name;
  }
}

TEST(MatchPattern, EachNamedConditionIsTheOneOfItsTrait) {
  const std::pair<const char*, PatternHandler> kCases[] = {
      {"AnyValue", MatchAnyValue},
      {"EqualValue", MatchEqualValue},
      {"Less", MatchLess},
      {"LessEqual", MatchLessEqual},
      {"Greater", MatchGreater},
      {"GreaterEqual", MatchGreaterEqual},
      {"IncludedInArray", MatchIncludedInArray},
      {"ValueIncludedInArray", MatchValueIncludedInArray},
      {"In", MatchIn},
      {"ValueIn", MatchValueIn},
      {"Is", MatchIs},
      {"PrimaryKey", MatchPrimaryKey},
      {"ForeignKey", MatchForeignKey},
      {"Source", MatchSource},
      {"Not", MatchNot},
      {"Or", MatchOr},
  };
  for (const auto& [name, handler] : kCases) EXPECT_EQ(GetPatternByName(name), handler) << name;
}

TEST(MatchPattern, ShapeAndKindMustAgree) {
  const Tree source = Composite({{"A", 1U}, {"B", Composite({{"C", u"c"}})}});
  const std::pair<Tree, bool> kCases[] = {
      {Nil(), true},
      {Nil().With("AnyValue"), false},
      {Composite({{"B", Composite({{"C", u"c"}})}}), true},
      {Composite({{"A", Tree(9U).With("AnyValue").With("Or", Array())}}), true},
      {Composite({{"A", 1ULL}}), false},
      {Composite({{"A", Tree(0U).With("Less", 5U).With("Not", 1U)}}), false},
      {Composite({{"Missing", Nil()}}), false},
  };
  for (const auto& [pattern, matches] : kCases) {
    EXPECT_EQ(MatchPattern(*source, *pattern), matches) << Testing::Dump(*pattern);
  }
}

TEST(MatchPattern, UnsuitableOperandsAreErrors) {
  const std::pair<const char*, Tree> kCases[] = {
      {"Unknown", Nil()},
      {"Like", 1U},
      {"DirectRelative", 1U},
      {"HasIntersection", Array()},
      {"Between", Composite({{"From", 1U}, {"To", u"5"}})}};
  for (const auto& [name, operand] : kCases) {
    EXPECT_ERROR(MatchPattern(*Tree(1U), *Where(1U, name, operand)), kBadPattern) << name;
  }
  EXPECT_ERROR(MatchPattern(*Tree(1U), *Where(1U, "Between", Composite())),
               kConstDataAccessorEmpty);
}

}  // namespace
}  // namespace Por
