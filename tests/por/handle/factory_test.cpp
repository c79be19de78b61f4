/*
 * Switches a wrapped service call between offering a factory and failing, and checks which factory
 * a new handle then uses.
 */
#include <gtest/gtest.h>

#include "por/handle/const_unit.h"

namespace Por {
namespace {

const Construction::UnitFactory* serviceFactory = nullptr;

// The linker's wrap option sends calls of the unprefixed name here; the result 1 stands for
// failure and leaves the output untouched.
extern "C" int __wrap_GetPorViewUnitFactory(const Construction::UnitFactory** factory) {
  if (serviceFactory == nullptr) return 1;
  *factory = serviceFactory;
  return 0;
}

TEST(ProcessFactory, IsTheServicesOrElseTheInMemoryOne) {
  const auto own = Construction::CreateInMemoryUnitFactory();
  serviceFactory = own.get();
  EXPECT_EQ(&ConstUnit().GetFactory(), own.get());
  // Cleared before own is destroyed, and seen at once by the next handle.
  serviceFactory = nullptr;
  EXPECT_EQ(&ConstUnit().GetFactory(), &GetInMemoryUnitFactory());
}

}  // namespace
}  // namespace Por
