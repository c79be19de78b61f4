// Whether a unit meets a pattern, which is what a query of the object store means.
//
// A pattern is a unit of the source's kind. Each of its traits names a condition, with the trait's
// value as the operand, and all must hold. Without traits, its value must equal the source's. A
// composite lists the properties that the source must have, each with its own pattern. A bare nil
// matches anything.
#pragma once

#include "por/model/view.h"

namespace Por {

// Throws kBadPattern for a trait that is no condition and for an operand that does not suit it.
bool MatchPattern(const View::Unit& source, const View::Unit& pattern);

using PatternHandler = bool (*)(const View::Unit& source, const View::Unit& operand);

// One of the twenty conditions listed in unit_match.cpp. Throws kBadPattern.
PatternHandler GetPatternByName(const Title& name);

}  // namespace Por
