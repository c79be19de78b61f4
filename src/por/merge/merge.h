#pragma once

#include "por/model/factory.h"

namespace Por::Util {

// The base as the difference says it has become, made of new units. See markers.h for the language.
//
// This is no ordinary deep merge: a property, trait or array element that only the difference has
// is dropped unless it is marked. Throws ModuleError kCannotMerge with the first failure as its
// cause.
Construction::UnitPtr Merge(const View::Unit& base, const View::Unit& diff,
                            const Construction::UnitFactory& factory);

}  // namespace Por::Util
