// Asking about and changing the traits of a unit.
#pragma once

#include <cstdint>

#include "por/model/factory.h"

namespace Por::Util {

bool HasTraits(const View::Unit& unit);
bool HasTrait(const View::Unit& unit, const Title& name);

// Also looks at the units below, but only through composites.
bool HasTraitAnywhere(const View::Unit& unit, const Title& name);

// By AreValuesEqual.
bool HasTraitWithValue(const View::Unit& unit, const Title& name, const View::Unit& value);
bool HasTraitWithValue(const View::Unit& unit, const Title& name, const Common::String& text);

// The trait's value. Throws kTraitNotFound and kTraitNotUnique.
const View::Unit& GetUniqueTraitByName(const View::Unit& unit, const Title& name);

// Throws kPropertyNotFound.
bool PropertyHasTrait(const View::CompositeValue& composite, const Title& property,
                      const Title& trait);

inline constexpr Title kEmptyDiffTrait = "EmptyDiff";
inline constexpr Title kSearchableTrait = "Searchable";

bool IsEmptyDiff(const View::Unit& unit);
// True for an array with kSearchableTrait.
bool IsSearchable(const View::Unit& unit);

void AddTrait(Construction::Unit& unit, Construction::TraitPtr trait);
void AddTrait(Construction::Unit& unit, const Title& name, Construction::UnitPtr value,
              const Construction::UnitFactory& factory);
// Adds a flag: a trait whose value is nil.
void AddTrait(Construction::Unit& unit, const Title& name,
              const Construction::UnitFactory& factory);
// Adds a flag to a property's value. Throws kTypeMismatch and kPropertyNotFound.
void AddTraitToProperty(Construction::Unit& unit, const Title& property, const Title& trait,
                        const Construction::UnitFactory& factory);

// Both tell how many traits went. The second enters arrays and composites, but no trait values.
std::uint32_t RemoveTrait(Construction::Unit& unit, const Title& name);
std::uint32_t RemoveTraitRecursively(Construction::Unit& unit, const Title& name);

// Adds copies of the source's traits to the target, which is another unit.
void ApplyTraits(const View::Unit& source, Construction::Unit& target,
                 const Construction::UnitFactory& factory);
// The same, without those for which the target has HasTraitWithValue.
void ApplyMissingTraits(const View::Unit& source, Construction::Unit& target,
                        const Construction::UnitFactory& factory);

}  // namespace Por::Util
