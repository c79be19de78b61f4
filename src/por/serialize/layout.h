// The traits by which a serialised unit tree records what its units stood for. Stored objects carry
// them, so the names cannot change. The flag of an optional and the mark of a plain pointer are
// traits too, named like their subjects.
#pragma once

#include "por/model/title.h"

namespace Por::Serialization {

inline constexpr Title kVersionTrait = "Version";

// Each holds the name of the structural subject.
inline constexpr Title kContainerTrait = "IsContainer";
inline constexpr Title kOptionalTrait = "IsOptional";
inline constexpr Title kReferenceTrait = "IsReference";

// Holds the class identifier.
inline constexpr Title kPolymorphTrait = "IsPolymorph";
// Flags a composite that only keeps an inner optional, its "value", apart from the outer one.
inline constexpr Title kRecursiveTrait = "IsRecursive";
// Flags the nil that stands for a null unit.
inline constexpr Title kEmptyTrait = "IsEmpty";

}  // namespace Por::Serialization
