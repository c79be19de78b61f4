// The vocabulary of difference units. A marker is a trait whose presence alone counts, except for
// the four arithmetic ones, whose value is the operand. kEmptyDiffTrait is in por/ops/traits.h.
#pragma once

#include "por/model/title.h"

namespace Por::Util {

// On the top unit: this is a difference.
inline constexpr Title kPackedDiffTrait = "PackedDiff";

// On the unit of any level.
inline constexpr Title kFullElementCopyTrait = "FullElementCopy";  // Replaces the base's value ...
inline constexpr Title kFixedTraitedFullCopyTrait = "FixedTraitedFullCopy";  // ... and its traits.
inline constexpr Title kTraitsOnlyDiffTrait = "TraitsOnlyDiff";

// On an array element, or on the value of a property or a trait.
inline constexpr Title kAddedTrait = "Added";
inline constexpr Title kRemovedTrait = "Removed";

// On the value of a trait: it is a composite of the two properties below, and applies only to the
// base's trait with the previous value.
inline constexpr Title kFullDiffTrait = "FullDiff";
inline constexpr Title kPreviousValueProperty = "PreviousValue";
inline constexpr Title kNewValueProperty = "NewValue";

// On the value of a property. Where the base lacks the property, the difference's value is taken.
inline constexpr Title kAddOrUpdateTrait = "AddOrUpdate";
inline constexpr Title kStateDeclarationTrait = "StateDeclaration";
inline constexpr Title kIncrementStateTrait = "IncrementState";
inline constexpr Title kDecrementStateTrait = "DecrementState";
inline constexpr Title kBitwiseAndStateTrait = "BitwiseAndState";
inline constexpr Title kBitwiseOrStateTrait = "BitwiseOrState";

}  // namespace Por::Util
