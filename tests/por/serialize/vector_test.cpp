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

TEST(Vector, ReadingReplacesTheElements) {
  const std::vector<std::string> written{"a", "", "c"};
  std::vector<std::string> read{"old"};
  const auto unit =
      SerializeObject(0, {}, factory, [&](Serializer& out) { WriteVector(out, written); });
  DeserializeObject(*unit, factory, [&](Deserializer& in) { ReadVector(in, read); });
  EXPECT_EQ(read, written);
}

}  // namespace
}  // namespace Por::Serialization
