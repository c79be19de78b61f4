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

// One of the twenty conditions, each under the name of its trait: those below and "Between",
// "Like", "DirectRelative" and "HasIntersection". Throws kBadPattern.
PatternHandler GetPatternByName(const Title& name);

// The conditions that need no particular kind of operand. Same kind, order and equality are those
// of por/ops/compare.h; the order counts traits after the value.

bool MatchAnyValue(const View::Unit& source, const View::Unit& operand);
bool MatchEqualValue(const View::Unit& source, const View::Unit& operand);
bool MatchLess(const View::Unit& source, const View::Unit& operand);
bool MatchLessEqual(const View::Unit& source, const View::Unit& operand);
bool MatchGreater(const View::Unit& source, const View::Unit& operand);
bool MatchGreaterEqual(const View::Unit& source, const View::Unit& operand);
// The source array holds the operand, with its traits.
bool MatchIncludedInArray(const View::Unit& source, const View::Unit& operand);
// The source array holds the operand's value.
bool MatchValueIncludedInArray(const View::Unit& source, const View::Unit& operand);
// The operand array holds the source, with its traits.
bool MatchIn(const View::Unit& source, const View::Unit& operand);
// The operand array holds the source's value.
bool MatchValueIn(const View::Unit& source, const View::Unit& operand);
// The source carries the trait of that name with the operand's value.
bool MatchIs(const View::Unit& source, const View::Unit& operand);
bool MatchPrimaryKey(const View::Unit& source, const View::Unit& operand);
bool MatchForeignKey(const View::Unit& source, const View::Unit& operand);
// The same for "Source", unless the operand carries "AnyValue": then any value will do.
bool MatchSource(const View::Unit& source, const View::Unit& operand);
// The operand is a pattern that the source does not meet.
bool MatchNot(const View::Unit& source, const View::Unit& operand);
// The operand is an array of patterns, of which the source meets one; an empty one or none is
// always met.
bool MatchOr(const View::Unit& source, const View::Unit& operand);

}  // namespace Por
