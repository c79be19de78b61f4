/*
 * Checks the records that describe store operations, and the factory that fills in a delete
 * operation. Both tests build the expected unit by hand as a tree and compare whole units, so a
 * surplus or absent property, type or tag counts as a difference.
 */
#include <gtest/gtest.h>

#include "dml/errors.h"
#include "dml/operation/operation_factory.h"
#include "dml/operation/records.h"
#include "por/handle/data_accessor.h"
#include "por/object/dynamic_types.h"
#include "por/ops/properties.h"
#include "tests/support/errors.h"
#include "tests/support/por/trees.h"

namespace Dml::Operation {
namespace {

using namespace Testing;

const auto& factory = Por::GetInMemoryUnitFactory();

TEST(OperationRecords, CanBeBuiltByTypeName) {
  // Lists what each type has besides the ID. The order matters as written, since the properties
  // are appended to the expected unit in turn.
  const std::pair<Common::String, std::vector<Por::Title>> classes[] = {
      {u"Definition", {}},
      {u"CreateObject", {"Object"}},
      {u"UpdateObject", {"Key", "Patch"}},
      {u"DeleteObject", {"Key"}},
      {u"UpdateByPattern", {"Pattern", "Patch"}},
      {u"DeleteByPattern", {"Pattern", "Options"}},
      {u"StoreOrUpdate", {"Object"}},
      {u"StoreOrConsolidate", {"Object"}},
      {u"CreateIfNotExist", {"Object"}},
      {u"ConsolidateIfExists", {"Object"}},
      {u"BatchOperation", {"Operations"}},
  };
  for (const auto& [name, properties] : classes) {
    const Common::String type = u"Dml::Operation::" + name;
    // A fresh record has a null ID that is already marked as the key, and carries the base type
    // ahead of its own.
    Tree expected = Composite({{"ID", Tree(Common::Guid()).With("Nil").With("PrimaryKey")}})
                        .With("Is", u"Dml::Operation::Definition")
                        .With("Is", type);
    for (const Por::Title& property : properties) {
      // Unset properties are typed nulls: Operations is a null array, the others are plain nulls.
      const Tree unset = (property == "Operations" ? Array() : Nil()).With("Nil");
      Por::Util::AddProperty(*expected, property, unset.Copy(), factory);
    }
    const auto unit = Por::CreateDynamicType(type, factory);
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(SameUnits(*unit, *expected));
  }
}

TEST(OperationFactory, DeleteCarriesTheViewItsTypesAndANewId) {
  // The types go in as B, A and are expected back as A, B on the operation, while the pattern
  // itself stays as given.
  const Tree pattern = Composite({{"State", 5u}}).With("Is", u"B").With("Is", u"A");
  const Tree options = Composite({{"LimitOptions", 2u}});
  const auto idOf = [](const ViewSpec::SharedUnit& operation) {
    return Por::ConstDataAccessor(operation)["ID"].Get<Common::Guid>();
  };
  const OperationFactory operations(&factory);

  const auto limited = operations.MakeDeleteByPattern(ViewSpec(pattern.Copy(), options.Copy()));
  // The ID is new for each call, so it is taken from the result here; the last check of the test
  // shows that two calls give different ones.
  const Tree expected = Composite({{"ID", Tree(idOf(limited)).With("PrimaryKey")},
                                   {"Pattern", pattern},
                                   {"Options", options}})
                            .With("Is", u"Dml::Operation::Definition")
                            .With("Is", u"Dml::Operation::DeleteByPattern")
                            .With("Type", u"A")
                            .With("Type", u"B");
  EXPECT_TRUE(SameUnits(*limited, *expected));

  const auto plain = operations.MakeDeleteByPattern(ViewSpec(pattern.Copy()));
  // Without options the property is still there, as a null.
  EXPECT_TRUE(SameUnits(Por::ConstDataAccessor(plain)["Options"].GetUnit(), *Nil().With("Nil")));
  EXPECT_NE(idOf(plain), idOf(limited));
}

TEST(OperationFactory, RefusesToDeleteWithoutAPattern) {
  // A default view has no pattern; it must be an error and not a delete that matches everything.
  EXPECT_ERROR(OperationFactory(&factory).MakeDeleteByPattern({}), kInvalidViewSpec);
}

}  // namespace
}  // namespace Dml::Operation
