#pragma once

#include <utility>

#include "items/tree/hierarchy.h"
#include "por/model/factory.h"

namespace Dori::Gct {

// The protocol and the path.
using ItemDescription = std::pair<Common::String, Common::String>;

// Blocks until Human::DescribeItem has found the item's best description. Fails with that job's
// error or with kNoDescription, and then leaves `out` alone. The factory is not used.
[[nodiscard]] Common::Error Describe(const Gxt::Hierarchy& hierarchy, const Gxt::ItemKey& key,
                                     const Gxt::Context& context,
                                     const Por::Construction::UnitFactory& factory,
                                     ItemDescription& out);

}  // namespace Dori::Gct
