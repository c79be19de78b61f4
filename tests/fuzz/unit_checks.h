#pragma once

#include "por/builder/blob_walking_route.h"
#include "por/handle/const_unit.h"
#include "por/ops/compare.h"
#include "por/ops/print.h"
#include "tests/fuzz/harness.h"

namespace Fuzz {

// What must hold for every tree that a reader accepts: it can be printed, copied and stored.
inline void CheckUnit(const Por::View::Unit& unit) {
  using namespace Por::Util;
  PrintUnit(unit);
  const auto stored = BuildUnitFromRoute(WriteRoute(unit), Por::GetFactory());
  Require(stored != nullptr, "a written route is complete");
  // A tree with a NaN in it does not even equal its copy.
  const bool comparable = AreUnitsEqual(unit, *Por::ConstUnit(&unit).Copy());
  Require(AreUnitsEqual(unit, *stored) == comparable, "a tree survives its route");
}

}  // namespace Fuzz
