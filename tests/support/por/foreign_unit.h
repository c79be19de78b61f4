#pragma once

#include "por/model/construction.h"

namespace Testing {

// A deep copy made of units that are not the library's own, as the service's may be. Read through
// the View layer, they enumerate their properties and traits in descending order.
Por::Construction::UnitPtr MakeForeignCopy(const Por::View::Unit& source);

}  // namespace Testing
