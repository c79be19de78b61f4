#pragma once

#include "por/builder/unit_builder.h"
#include "por/handle/unit.h"
#include "tests/support/por/trees.h"

namespace Testing {

inline Por::Util::UnitBuilderRef Build() { return Por::Util::MakeUnitBuilder(Por::GetFactory()); }

inline Por::Unit MakeSampleTree() {
  return Por::Unit(*Composite({{"List", Array({10u, 11u, Composite({{"x", 12u}})})},
                               {"Owner", Composite({{"Name", u"ann"}, {"T", 1u}}).With("T", 2u)},
                               {"Port", 443u}}));
}

}  // namespace Testing
