/*
 * Serializes shared records into units and compares them with trees that carry the type in "Is"
 * and a number in "Version". It then checks that such a record can serve as the default of a
 * property in a data class. The expected trees are built with the helpers Typed and User.
 */
#include "activity/records/shared_records.h"

#include <gtest/gtest.h>

#include "por/errors.h"
#include "por/object/data_class.h"
#include "por/ops/properties.h"
#include "por/serialize/fields.h"
#include "por/serialize/to_unit.h"
#include "tests/support/errors.h"
#include "tests/support/por/trees.h"

namespace Por::Serialization {
namespace {

using namespace ::Serialization;
using namespace Testing;

const Construction::UnitFactory& factory = GetInMemoryUnitFactory();
constexpr auto kFirst = Common::Guid::Literal("11111111-0000-0000-0000-000000000000");
constexpr auto kSecond = Common::Guid::Literal("22222222-0000-0000-0000-000000000000");

Tree Typed(const Tree& fields, const char16_t* type, QWord version) {
  return fields.With("Is", type).With("Version", version);
}

// The privilege comes as a tree because its "is_null" trait differs: false beside a value, true on
// a Nil.
Tree User(const char16_t* uid, const char16_t* name, const Tree& admin, Common::Guid profile) {
  return Typed(Composite({{"UID", uid},
                          {"Name", name},
                          {"HasAdminPrivileges", admin.With("IsOptional", u"optional_type")},
                          {"ProfileID", profile}}),
               u"Core::User", 3);
}

TEST(ActivityRecords, BecomeTypedAndVersionedComposites) {
  Construction::UnitPtr unit;
  SerializeToUnit(unit, Duv::ActivityOrigin{kFirst, kSecond}, factory);
  const Tree origin = Composite({{"ParentProcess", kFirst}, {"ParentActivity", kSecond}});
  EXPECT_TRUE(SameUnits(*unit, *Typed(origin, u"Duv::ActivityOrigin", 1)));

  // The same pointer is used again, and each call leaves the new record in it. The -3 shows that
  // times are signed.
  SerializeToUnit(unit, Duv::ActivityTimePeriod{1, 2, -3}, factory);
  const auto time = [](SQWord value) { return Tree(value).With("Measure", u"seconds"); };
  const Tree period =
      Composite({{"CreationTime", time(1)}, {"StartTime", time(2)}, {"FinishTime", time(-3)}});
  EXPECT_TRUE(SameUnits(*unit, *Typed(period, u"Duv::ActivityTimePeriod", 1)));

  SerializeToUnit(unit, Core::User{u"0", u"root", false, kFirst}, factory);
  EXPECT_TRUE(SameUnits(*unit, *User(u"0", u"root", Tree(false).With("is_null", false), kFirst)));
  // Reading a privilege that was never set throws; it does not pass for false.
  EXPECT_ERROR(Core::User().HasAdminPrivileges.Value(), 0xAC0001);
}

class Job : public DataClass<Job> {
 public:
  using DataClass::DataClass;
  static const Schema kSchema;
};
// The default of "Owner" is a serialized Core::User with nothing set: empty texts, a zero GUID and
// a Nil privilege.
const Job::Schema Job::kSchema{u"Test::Job", {{"Owner", SerializedDefault<Core::User>}}};

TEST(ActivityRecords, ServeAsDefaultsOfDataClasses) {
  // The property adds "Nil" to the user's unit, next to the type and version the user brings
  // along.
  EXPECT_TRUE(SameUnits(Util::GetPropertyValue(Job::GetPrototype(), "Owner").GetValue(),
                        *User(u"", u"", Nil().With("is_null", true), {}).With("Nil")));
}

}  // namespace
}  // namespace Por::Serialization
