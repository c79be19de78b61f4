#include "protection/records.h"

#include <gtest/gtest.h>

#include "por/errors.h"
#include "tests/support/errors.h"
#include "tests/support/items/rows.h"

namespace Dori::Protection {
namespace {

using namespace Testing;

BackupContext Read(const Tree& unit) {
  return BackupContext(BackupContext::Context(*unit, Por::GetInMemoryUnitFactory()));
}

Tree Entry(const char16_t* id, const Tree& options, const Tree& excluded) {
  return Composite({{"Key", KeyUnit({id, "t"})}, {"Options", options}, {"Excluded", excluded}});
}

TEST(BackupContext, GivesItsIncludesInOrder) {
  const Tree options = Composite({{"Depth", 2}});
  const Tree includes =
      Array({Entry(u"b", options, Array({u"*.tmp"})), Entry(u"a", Nil().With("IsEmpty"), Array())});
  const auto entries = Read(Composite({{"Includes", includes}})).GetIncludes();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Key.GetLocalID(), u"b");
  EXPECT_TRUE(SameUnits(*entries[0].Options, *options));
  EXPECT_EQ(entries[0].Excluded, std::vector<Common::String>{u"*.tmp"});
  EXPECT_EQ(entries[1].Key.GetLocalID(), u"a");
  EXPECT_EQ(entries[1].Options, nullptr);

  EXPECT_TRUE(BackupContext(Por::GetInMemoryUnitFactory()).GetIncludes().empty());
}

TEST(BackupContext, RefusesMissingOrUnreadableIncludes) {
  EXPECT_ERROR(Read(Composite()).GetIncludes(), Por::kPropertyNotFound);
  const Tree good = Entry(u"a", Composite(), Array());
  for (const Tree& bad : {Composite(), Composite({{"Key", Nil().With("IsEmpty")}})}) {
    const Common::Error error = ThrownBy([&] {
      return Read(Composite({{"Includes", Array({good, bad})}})).GetIncludes();
    });
    EXPECT_TRUE(HasCode(error, Por::kInvalidAccess));
    EXPECT_TRUE(HasCode(error.GetCause(), Por::kDeserializerFailed));
  }
}

TEST(StartProtectionArgument, NestsTheDefaultRequest) {
  const Tree noGuid = Tree(Common::Guid()).With("Nil");
  const Tree request = Composite({{"Type", noGuid}, {"Body", Nil().With("Nil")}})
                           .With("Is", u"Dori::Protection::Plain::ProtectionRequestData")
                           .With("Nil");
  EXPECT_TRUE(SameUnits(
      Plain::StartProtectionArgument::GetPrototype(),
      *Composite({{"Schedule", noGuid}, {"RequestData", request}, {"Level", Tree(u"").With("Nil")}})
           .With("Is", u"Dori::Protection::Plain::StartProtectionArgument")));
}

}  // namespace
}  // namespace Dori::Protection
