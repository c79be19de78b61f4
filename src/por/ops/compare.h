// The order and the equality of units.
//
// The order is total, and its results are -1, 0 and 1. Two units are equal when it gives 0. Values
// of different kinds are never equal. A NaN is the one exception to the laws: it gives 1 on either
// side, so a unit that holds one equals only the very same object.
#pragma once

#include "por/model/view.h"

namespace Por::Util {

// By value, then by traits.
int CompareUnits(const View::Unit& left, const View::Unit& right);
inline bool IsLess(const View::Unit& left, const View::Unit& right) {
  return CompareUnits(left, right) < 0;
}

// By kind, then by content: arrays by size and then by elements, composites by their sorted names
// and then by values. Ignores the traits of these two units, but not of the units below.
int CompareValues(const View::Unit& left, const View::Unit& right);

// As two lists sorted by name and value.
int CompareTraits(const View::Unit& left, const View::Unit& right);

bool AreUnitsEqual(const View::Unit& a, const View::Unit& b);
inline bool AreValuesEqual(const View::Unit& a, const View::Unit& b) {
  return CompareValues(a, b) == 0;
}
inline bool AreTraitsEqual(const View::Unit& a, const View::Unit& b) {
  return CompareTraits(a, b) == 0;
}

// True when the target has every trait of the source, with an equal unit as its value.
bool TraitsIncluded(const View::Unit& source, const View::Unit& target);

// By code, then by cause, then by named fields. Texts, locations and "$module" do not count.
int CompareErrors(const Common::Error& left, const Common::Error& right);
inline int CompareErrorValues(const View::ComplexValue<Common::Error>& left,
                              const View::ComplexValue<Common::Error>& right) {
  return CompareErrors(left.Get(), right.Get());
}

}  // namespace Por::Util
