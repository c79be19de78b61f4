#pragma once

#include "por/model/construction.h"

namespace Host {

// The unit that Por::Util::Merge turns `before` into `after` with. It names only what changed.
Por::Construction::UnitPtr MakeDifference(const Por::View::Unit& before,
                                          const Por::View::Unit& after);

}  // namespace Host
