#pragma once

#include "por/model/view.h"

namespace Por::Util {

// Hands over the root, then all units one level below it, and so on, until the processor asks to
// stop. Traits are not entered. Allocates nothing, at the price of one descent for each level.
void WalkUnitLevels(const View::Unit& root, ItemProcessor<const View::Unit>& processor);

}  // namespace Por::Util
