#include "por/model/title.h"

#include <latch>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "por/model/static_instance.h"

namespace Por {
namespace {

using namespace std::string_view_literals;

TEST(Title, HashesLiteralsOnlyAndComparesByText) {
  EXPECT_EQ(HashName("", 0), 0u);
  EXPECT_EQ(HashName("", 1), 0x9E3779B9u);
  EXPECT_EQ(HashName("\xFF", 1), 0x9E3779B9u + 255);
  EXPECT_EQ(HashName("abc", 3), 0xA16FB515711u);
  EXPECT_EQ(Title("abc").GetHash(), 0x28253CA30C4ACu);
  EXPECT_EQ(Title(u"abc").GetHash(), 0u);
  EXPECT_EQ(Title("\xC3\xA9"), Title(u"\u00E9"));
  EXPECT_LT(Title("z"), Title("\xC3\xA9"));
}

TEST(Title, GivesBackTheUnitsThatMadeIt) {
  for (const Common::StringView units :
       {u"ID"sv, u"\u00E9\U0001F600"sv, u"\xD900P\x6D00"sv, u"\xDC00"sv}) {
    EXPECT_EQ(Title(units).ToString(), units);
  }
}

TEST(Title, SharesALiteralAndOwnsAnyOtherText) {
  static constexpr Title kLiteral = "abc";
  EXPECT_EQ(Title(kLiteral).GetText(), kLiteral.GetText());

  char buffer[] = "abc";
  std::optional<Title> source(buffer);
  buffer[0] = 'x';
  Title copy = *source;
  Title assigned = u"other";
  assigned = *source;
  const Title moved = std::move(*source);
  source.reset();
  for (const Title& title : {copy, assigned, moved}) EXPECT_STREQ(title.GetText(), "abc");
}

TEST(StaticInstance, ThreadsThatAllCreateGetTheSameObject) {
  constexpr int kThreads = 4;
  static std::optional<std::latch> creating;
  creating.emplace(kThreads);
  Util::StaticInstance<int> instance([] {
    creating->arrive_and_wait();
    return std::make_unique<int>(7);
  });
  std::vector<int*> seen(kThreads);
  {
    std::vector<std::jthread> threads;
    for (int*& result : seen) threads.emplace_back([&] { result = instance.Get(); });
  }
  EXPECT_EQ(seen, std::vector<int*>(kThreads, instance.Get()));
  EXPECT_EQ(*seen[0], 7);
}

}  // namespace
}  // namespace Por
