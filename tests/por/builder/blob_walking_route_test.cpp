#include "por/builder/blob_walking_route.h"

#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "por/builder/unit_accumulator.h"
#include "por/builder/unit_building_walker.h"
#include "por/errors.h"
#include "por/handle/value_getter.h"
#include "tests/support/errors.h"
#include "tests/support/por/foreign_unit.h"
#include "tests/support/por/random_trees.h"
#include "tests/support/por/sample_tree.h"

namespace Por::Util {
namespace {

Unit Read(const Blob& route) { return Unit(BuildUnitFromRoute(route, GetFactory())); }

TEST(BlobRoute, HasAFixedByteForm) {
  // clang-format off
  const Blob route{'C',
                   'P', 0, 4, 0, 0, 0, 'I', 0, 'D', 0, 0x06, 5, 1, 0, 0, 'E',
                   'P', 0, 2, 0, 0, 0, 'L', 0, 'A', 0x0B, 1, 0, 0, 0, 9, 'E', 'C', 'E', 'E',
                   'T', 0, 2, 0, 0, 0, 'T', 0, 0x0D, 2, 0, 0, 0, 0xAC, 0x20, 'E',
                   'E'};
  // clang-format on
  const Unit tree = Read(route);
  EXPECT_EQ(GetValue<DWord>(tree.Get("ID")), 0x105u);
  EXPECT_EQ(GetValue<Blob>(tree.Get(".L.0")), Blob{9});
  EXPECT_TRUE(tree.Get(".L.1").IsComposite());
  EXPECT_EQ(GetValue<Common::String>(ConstUnit(tree).Get("^T")), u"€");
  EXPECT_EQ(WriteRoute(tree.GetUnit()), route);

  EXPECT_FALSE(Read({}));
  EXPECT_FALSE(Read({'C'}));
  EXPECT_TRUE(GetValue<bool>(Read({'U', 0x01, 0x80, 'E'})));
}

TEST(BlobRoute, LosesNothingOfAnyKind) {
  Testing::RandomTrees trees(7);
  for (unsigned i = 0; i < 17 * 30; ++i) {
    const auto tree = trees.Next(static_cast<Kind>(i % 17));
    const Blob route = WriteRoute(*Testing::MakeForeignCopy(*tree));
    ASSERT_TRUE(Testing::SameUnits(Read(route).GetUnit(), *tree));
  }
}

// Equality would overlook the loss of any of these.
TEST(BlobRoute, KeepsExactBitsAndErrorTexts) {
  const Common::String odd{u'a', 0, 0xD800};
  const auto error = Common::Error(kBadRoute, u"größer").WithReason(Common::MakePosixError(2));
  const Unit copy = Read(WriteRoute(*Testing::Array({-0.0, std::nan(""), odd, error})));
  EXPECT_TRUE(std::signbit(GetValue<double>(copy.Get(".0"))));
  EXPECT_TRUE(std::isnan(GetValue<double>(copy.Get(".1"))));
  EXPECT_EQ(GetValue<Common::String>(copy.Get(".2")), odd);
  const auto read = GetValue<Common::Error>(copy.Get(".3"));
  EXPECT_EQ(read.GetText(), u"größer");
  EXPECT_EQ(read.GetLineTag().line, error.GetLineTag().line);
  EXPECT_EQ(read.GetCause().GetNumber("code"), 2);
}

TEST(BlobRoute, BadRecordIsReportedWithItsOffset) {
  const std::pair<Blob, Common::StringView> cases[] = {
      {{0x20}, u"offset 0: 20"},
      {{'A', 0x0F}, u"offset 1: 410f"},
      {{'A', 0x10}, u"offset 1:"},
      {{'C', 'P'}, u"offset 1:"},
      {{'C', 'T', 0, 2, 0, 0, 0, 'T'}, u"offset 1:"},
      {{'C', 'P', 0, 0, 0, 0, 0, 0x06, 1, 2, 3}, u"offset 7:"},
      {{0x0D, 1, 0, 0, 0, 'x', 'E'}, u"offset 0:"},
      {{0x0B, 0xFF, 0xFF, 0xFF, 0xFF, 'E'}, u"offset 0:"},
  };
  for (const auto& test : cases) {
    const Common::Error error = Testing::ThrownBy([&] { Read(test.first); });
    EXPECT_TRUE(Testing::HasCode(error, kBadRoute));
    EXPECT_NE(error.GetText().find(test.second), Common::String::npos)
        << Common::ConvertToUtf8(error.GetText());
  }
}

TEST(BlobRoute, StepsReadOneRecordAtThePositionAndMovePastIt) {
  // clang-format off
  const Blob route{'E', 0x06, 5, 0, 0, 0, 2, 0, 0, 0, 'I', 0, 0x0D, 1, 0, 0, 0, 'x'};
  // clang-format on
  UnitAccumulator accumulator(GetFactory());
  UnitBuildingWalker walker(accumulator);
  std::size_t position = 0;
  EXPECT_FALSE(ReplayRouteValue(route, position, walker));
  EXPECT_EQ(position, 0u);
  position = 1;
  EXPECT_TRUE(ReplayRouteValue(route, position, walker));
  EXPECT_EQ(position, 6u);
  accumulator.End();
  EXPECT_EQ(GetValue<DWord>(*accumulator.Release()), 5u);
  EXPECT_EQ(ReadRouteString(route, position), u"I");
  EXPECT_EQ(position, 12u);
  position = route.size();
  EXPECT_FALSE(ReplayRouteValue(route, position, walker));

  // An odd string length, a cut length and a position beyond the end.
  for (std::size_t at : {12, 19}) {
    position = at;
    EXPECT_ERROR(ReplayRouteValue(route, position, walker), kBadRoute) << at;
    EXPECT_EQ(position, at);
  }
  for (std::size_t at : {13, 16, 19}) {
    position = at;
    EXPECT_ERROR(ReadRouteString(route, position), kBadRoute) << at;
    EXPECT_EQ(position, at);
  }
}

TEST(BlobRoute, NestingIsBoundedOnBothSides) {
  const auto nested = [](std::size_t depth) {
    Blob route(depth, 'A');
    route.resize(2 * depth, 'E');
    return route;
  };
  const Blob deepest = nested(UnitAccumulator::kMaxDepth);
  EXPECT_EQ(WriteRoute(Read(deepest).GetUnit()), deepest);
  EXPECT_ERROR(Read(nested(UnitAccumulator::kMaxDepth + 1)), kInvalidAccess);

  const Unit deeper(kArrayTag);
  deeper.GetArray().PushBack(BuildUnitFromRoute(deepest, GetFactory()));
  EXPECT_ERROR(WriteRoute(deeper.GetUnit()), kBadRoute);
}

// A name is kept as UTF-8, which must not lose the unpaired surrogates of the UTF-16 that it was
// read from.
TEST(BlobRoute, WritesEachNameBackInTheUnitsItWasReadIn) {
  using namespace std::string_view_literals;
  for (const Common::StringView name : {u"\xD900P\x6D00\x6F00"sv, u"\xDC00"sv, u"\xDE00\xD83D"sv}) {
    Blob route{'C', 'P', 0};
    const auto size = static_cast<std::uint32_t>(name.size() * sizeof(char16_t));
    const auto* const sizeBytes = reinterpret_cast<const Byte*>(&size);
    route.insert(route.end(), sizeBytes, sizeBytes + sizeof size);
    const auto* const nameBytes = reinterpret_cast<const Byte*>(name.data());
    route.insert(route.end(), nameBytes, nameBytes + size);
    route.insert(route.end(), {0x00, 'E', 'E'});
    EXPECT_EQ(WriteRoute(Read(route).GetUnit()), route);
  }
}

TEST(BlobRoute, CutOrDamagedRouteNeverGivesAPartialTreeOrACrash) {
  const Blob route = WriteRoute(Testing::MakeSampleTree().GetUnit());
  for (auto end = route.begin(); end != route.end(); ++end) {
    const Common::Error error = Testing::ThrownBy([&] {
      EXPECT_FALSE(Read({route.begin(), end}));
    });
    EXPECT_TRUE(error.IsSuccess() || error.GetCode() == kBadRoute);
  }
  std::mt19937 random(1);
  constexpr Byte kOpcodes[] = {'A', 'C', 'E', 'P', 'T', 0x00, 0x06, 0x0E};
  for (int round = 0; round < 2000; ++round) {
    Blob damaged = route;
    for (int i = 0; i < 2; ++i) damaged[random() % route.size()] = kOpcodes[random() % 8];
    const Common::Error error = Testing::ThrownBy([&] { Read(damaged); });
    EXPECT_TRUE(error.IsSuccess() || Common::GetErrorFacility(error.GetCode()) == 0xFA);
  }
}

}  // namespace
}  // namespace Por::Util
