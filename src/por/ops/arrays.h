// Array units without a visitor. AccessArray and AsArray are in por/model/cast.h.
#pragma once

#include <cstdint>

#include "por/model/cast.h"

namespace Por {

// 0 for a unit that is no array.
std::uint64_t GetArraySize(const View::Unit& unit);

// Null for a unit that is no array. Throws kIndexOutOfRange.
const View::Unit* ReadArrayElement(const View::Unit& unit, std::uint64_t index);
Construction::Unit* ReadArrayElement(Construction::Unit& unit, std::uint64_t index);

// Throws kTypeMismatch. For a lambda: `ForEach(AccessArray(unit), lambda)`.
void ForEachArrayElement(const View::Unit& unit, ItemProcessor<const View::Unit>& processor);

// Appends the element; a unit that is no array silently drops it.
void AddUnitToArray(Construction::Unit& array, Construction::UnitPtr element);

// By AreUnitsEqual and by AreValuesEqual. False for a unit that is no array.
bool IsUnitInArray(const View::Unit& array, const View::Unit& unit);
bool IsValueInArray(const View::Unit& array, const View::Unit& unit);

}  // namespace Por
